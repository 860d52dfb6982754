#pragma once
// One request from another process to the running instance: a second start, the browser
// integration or tessely-cli. On the wire each message is one compact JSON object on one line.
//
//   {"kind":"show"}
//   {"kind":"open","paths":["/abs/a.tsl"],"arguments":["-Automation"]}
//   {"kind":"AddNoteFromIE","url":"https://...","title":"Caption","type":0}
//   {"kind":"AddSelectFromIE","url":"https://...","title":"Caption","html":"<a href=...>"}
//   {"kind":"AddNotesFromFiles","paths":["/abs/file.pdf"]}
//   {"kind":"StartImport"}
//
// Unknown members are ignored so that newer senders still reach older instances; a missing
// required member, a member of the wrong type, an unknown kind, a relative path or a line over
// kMaxLineBytes is refused.

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessely {

class InstanceMessage {
public:
    enum class Kind {
        Show,               // bring the main window to the front
        Open,               // open notebooks handed over by a second start
        AddNoteFromIE,      // queue a page (or, type 3, every link of the HTML in title)
        AddSelectFromIE,    // queue a captured selection
        AddNotesFromFiles,  // import local files at once
        StartImport,        // hand the queued pages and selections to the main frame
    };

    // Longest line accepted, without its newline.
    static constexpr qsizetype kMaxLineBytes = 4 * 1024 * 1024;

    Kind kind = Kind::Show;
    // Open: notebook paths; AddNotesFromFiles: file paths. Always absolute.
    QStringList paths;
    // Open: the second start's other arguments (switches), for the first instance to honour.
    QStringList arguments;
    // AddNoteFromIE, AddSelectFromIE: the page address.
    QString url;
    // AddNoteFromIE, AddSelectFromIE: the caption (with AddNoteFromIE type 3 it holds HTML).
    QString title;
    // AddSelectFromIE: the HTML of the selection, may be empty.
    QString html;
    // AddNoteFromIE: 0 web page, 2 a single file, 3 title holds HTML whose links are wanted.
    int type = 0;

    static InstanceMessage MakeShow();
    static InstanceMessage MakeOpen(const QStringList& paths, const QStringList& arguments = {});
    static InstanceMessage MakeAddNoteFromIE(const QString& url, const QString& title,
                                             int type = 0);
    static InstanceMessage MakeAddSelectFromIE(const QString& url, const QString& title,
                                               const QString& html);
    static InstanceMessage MakeAddNotesFromFiles(const QStringList& paths);
    static InstanceMessage MakeStartImport();

    // The wire name of a kind ("show", "open", "AddNoteFromIE", ...).
    static QString KindName(Kind kind);

    // One line of compact JSON ending in '\n'. Empty when the line would exceed kMaxLineBytes.
    QByteArray Encode() const;
    // Reads one line (a trailing "\n" or "\r\n" is allowed). Nothing when the line is refused;
    // error, when given, then says why (for logs, not for users).
    static std::optional<InstanceMessage> Decode(const QByteArray& line, QString* error = nullptr);

    bool operator==(const InstanceMessage&) const = default;
};

}  // namespace tessely

Q_DECLARE_METATYPE(tessely::InstanceMessage)
