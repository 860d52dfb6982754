// The note editor's commands: what each one does and when it is possible.

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QImage>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QUrl>
#include <QWebEngineContextMenuRequest>
#include <array>
#include <ctime>

#include "model/CTesselyDoc.h"
#include "views/AppSettings.h"
#include "views/CNoteEditView.h"
#include "views/CommandIds.h"
#include "views/CommandRegistry.h"
#include "views/DateTimeDialog.h"
#include "views/EditorValues.h"
#include "views/FindBar.h"
#include "views/LinkDialog.h"
#include "views/PagePrinter.h"
#include "views/PointDialog.h"
#include "views/TableDialog.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {

using namespace cmd;

// Given to the point dialog as its first argument when a command nudges an element; kTextGrid
// below takes its place for the grid command, and PointDialog chooses between the two by command
// id.
constexpr int kTextNudge = 145;
constexpr int kTextGrid = 147;
// Pictures larger than this are not taken from a drop.
constexpr qint64 kMaxPictureBytes = 64ll * 1024 * 1024;

// Every id in these two lists must have a case in StateOf, because an id it does not recognise
// gets {false, false} and Execute then refuses it.
constexpr std::array kEditCommands = {kFind,       kEditCut,  kCopy,       kEditPaste,
                                      kEditUndo,   kEditRedo, kEditDelete, kSelectAll,
                                      kFontDialog, kPrint,    kPrintDirect};
constexpr std::array kFormatCommands = {kBold,       kItalic,     kUnderline, kAlignCenter,
                                        kAlignLeft,  kAlignRight, kBullets,   kOutdent,
                                        kIndent,     kNumbering,  kHyperlink, kInsertTable,
                                        kInsertDate, kNudge,      kAlignGrid, kBackColourDialog};

// Empty for every id that is not a plain formatting command, which is how Execute's default branch
// tells these apart from table, position, colour and style commands before trying the next kind.
QString ExecName(int id) {
    switch (id) {
        case kBold: return QStringLiteral("bold");
        case kItalic: return QStringLiteral("italic");
        case kUnderline: return QStringLiteral("underline");
        case kAlignCenter: return QStringLiteral("center");
        case kAlignLeft: return QStringLiteral("left");
        case kAlignRight: return QStringLiteral("right");
        case kBullets: return QStringLiteral("bullets");
        case kNumbering: return QStringLiteral("numbers");
        case kOutdent: return QStringLiteral("outdent");
        case kIndent: return QStringLiteral("indent");
        default: return QString();
    }
}

// A non-empty result serves twice: StateOf enables the command only inside a table cell, and
// Execute passes the name to tsEditor.table.
QString TableAction(int id) {
    switch (id) {
        case kInsertRow: return QStringLiteral("insertRow");
        case kInsertColumn: return QStringLiteral("insertColumn");
        case kDeleteRows: return QStringLiteral("deleteRows");
        case kDeleteColumns: return QStringLiteral("deleteColumns");
        case kMergeCells: return QStringLiteral("mergeCells");
        case kSplitCell: return QStringLiteral("splitCell");
        case kInsertCell: return QStringLiteral("insertCell");
        case kDeleteCells: return QStringLiteral("deleteCells");
        default: return QString();
    }
}

// The nudge is not listed here because PointDialog sends it to tsEditor.position together with its
// offsets.
QString PositionAction(int id) {
    switch (id) {
        case kMakeAbsolute: return QStringLiteral("absolute");
        case kLockElement: return QStringLiteral("lock");
        case kSendToBack: return QStringLiteral("back");
        case kBringToFront: return QStringLiteral("front");
        case kSendBackward: return QStringLiteral("backward");
        case kBringForward: return QStringLiteral("forward");
        case kBehindText: return QStringLiteral("behindText");
        case kAboveText: return QStringLiteral("aboveText");
        default: return QString();
    }
}

// The colour of a colour-menu entry; the automatic one is the desktop's window-text colour.
QColor EntryColour(int entry) {
    // Any index outside the palette, including -1, falls through to the desktop colour rather than
    // failing.
    if (entry >= 0 && entry < int(kPalette.size())) {
        const PaletteColour& c = kPalette[std::size_t(entry)];
        return QColor(c.red, c.green, c.blue);
    }
    return QApplication::palette().color(QPalette::WindowText);
}

// Only red, green and blue reach ColourText, so any alpha in the colour is dropped.
QString ColourOf(const QColor& colour) {
    return QString::fromStdString(ColourText(colour.red(), colour.green(), colour.blue()));
}

bool IsPictureFile(const QString& path) {
    static const QStringList kSuffixes = {QStringLiteral("png"),  QStringLiteral("jpg"),
                                          QStringLiteral("jpeg"), QStringLiteral("gif"),
                                          QStringLiteral("bmp"),  QStringLiteral("webp")};
    // The last suffix is compared in lower case, so "Photo.JPG" matches and a name with no suffix
    // never does.
    return kSuffixes.contains(QFileInfo(path).suffix().toLower());
}

// Encodes in memory, so pasted and dropped images go into the page as PNG whatever format they
// came in.
QByteArray PngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// Every registered command runs through Execute and reports through StateOf, so whether a command
// is enabled is decided in one place for menus, shortcuts and aliases alike.
void CNoteEditView::AddCommands(CommandScope& scope) {
    auto run = [this](int id) { Execute(id); };
    auto state = [this](int id) { return StateOf(id); };
    scope.AddEach(kEditCommands, run, state);
    scope.AddEach(kFormatCommands, run, state);
    scope.AddEach(kTableCommands, run, state);
    scope.AddEach(kPositionCommands, run, state);
    // Text and background colours are registered in pairs; with i = 2, ids kTextColourFirst + 2
    // and kBackColourFirst + 2 are added, and Execute maps both back to palette entry 2.
    for (int i = 0; i < kColourCount; ++i) {
        scope.AddEach(std::array{kTextColourFirst + i, kBackColourFirst + i}, run, state);
    }
    for (int i = 0; i < int(kParagraphFormats.size()); ++i) {
        scope.AddEach(std::array{kStyleFirst + i}, run, state);
    }
    // The Edit menu's clipboard commands act on the page's text while it has the focus.
    auto alias = [&](int menuId, int editorId) {
        // editorId is captured by value because these lambdas outlive the call; the alias lambda
        // itself captures scope by reference and is only used here.
        scope.Add(
            menuId, [this, editorId] { Execute(editorId); },
            [this, editorId] { return StateOf(editorId); });
    };
    alias(kItemCut, kEditCut);
    alias(kItemCopy, kCopy);
    alias(kItemPaste, kEditPaste);
    alias(kItemDelete, kEditDelete);
}

CommandState CNoteEditView::StateOf(int id) const {
    // html requires editing, so every formatting command is off for text notes, read-only pages
    // and write-protected notebooks; each checked flag is ANDed with html, so a check mark shows
    // only during HTML editing, whatever m_state still holds.
    const bool editing = EditingPossible();
    const bool html = editing && m_mode == Mode::Html;
    const PageState& s = m_state;
    switch (id) {
        case kPrint:
        // Printing needs only a loaded page, so read-only notes can be printed; it stays off while
        // IsPrinting reports this view as busy.
        case kPrintDirect: return {m_loaded && !IsPrinting(this), false};
        case kFind:
        case kCopy:
        // These only read the page, so they stay available on read-only pages.
        case kSelectAll: return {m_loaded, false};
        case kEditCut:
        case kEditPaste:
        case kEditUndo:
        case kEditRedo:
        case kEditDelete:
        // The date is inserted through tsEditor.insertText, so it also works for text notes and
        // needs editing rather than HTML.
        case kInsertDate: return {editing, false};
        case kBold: return {html, html && s.bold};
        case kItalic: return {html, html && s.italic};
        case kUnderline: return {html, html && s.underline};
        case kAlignCenter: return {html, html && s.center};
        case kAlignLeft: return {html, html && s.left};
        case kAlignRight: return {html, html && s.right};
        case kBullets: return {html, html && s.bullets};
        case kNumbering: return {html, html && s.numbers};
        case kIndent: return {html, false};
        // Outdent depends on what the page reports about the selection; indent is available
        // whenever HTML editing is.
        case kOutdent: return {html && s.canOutdent, false};
        case kFontDialog:
        case kHyperlink:
        case kInsertTable:
        case kAlignGrid:
        case kBackColourDialog: return {html, false};
        // The check comes from the view's own m_constrain, not from the page.
        case kConstrainDrag: return {html, m_constrain};
        // Making an element absolute needs canPosition; locking and stacking need an element that
        // is already absolute. For such an element, exactly one of behind-text and above-text is
        // checked.
        case kMakeAbsolute: return {html && s.canPosition, html && s.absolute};
        case kLockElement: return {html && s.absolute, html && s.locked};
        case kBehindText: return {html && s.absolute, html && s.behindText};
        case kAboveText: return {html && s.absolute, html && s.absolute && !s.behindText};
        case kSendToBack:
        case kBringToFront:
        case kSendBackward:
        case kBringForward:
        case kNudge: return {html && s.absolute, false};
        default: break;
    }
    // The remaining ids are matched by kind, in the same order as Execute's default branch.
    if (!TableAction(id).isEmpty()) return {html && s.inCell, false};
    if (id >= kTextColourFirst && id < kTextColourFirst + kColourCount)
        return {html, html && TextColourEntry() == id - kTextColourFirst};
    if (id >= kBackColourFirst && id < kBackColourFirst + kColourCount)
        return {html, html && m_backColourEntry == id - kBackColourFirst};
    if (id >= kStyleFirst && id < kStyleFirst + int(kParagraphFormats.size())) {
        // The block tag the page reports is turned into a menu index and compared with this id's
        // offset from kStyleFirst.
        const int current = ParagraphFormatIndex(m_state.formatBlock.toStdString());
        return {html, html && current == id - kStyleFirst};
    }
    return {false, false};
}

bool CNoteEditView::Execute(int id) {
    // Checking state first means menus, shortcuts, aliases and the context menu cannot run a
    // disabled command; disabled and unrecognised ids return false.
    if (!StateOf(id).enabled) return false;
    // Used with asynchronous script calls so the page is asked for its state again once the script
    // has answered, in addition to the RefreshState at the end.
    auto afterwards = [this](const QVariant&) { RefreshState(); };
    switch (id) {
        case kFind:
            // Returns without RefreshState because finding changes no formatting; a cancelled or
            // empty dialog searches for nothing.
            if (m_findBar) {
                m_findBar->Open(selectedText());
            } else {
                bool ok = false;
                QString text = QInputDialog::getText(this, UiText(kFind), UiText(kFind),
                                                     QLineEdit::Normal, selectedText(), &ok);
                if (ok && !text.isEmpty()) findText(text);
            }
            return true;
        case kEditCut: triggerPageAction(QWebEnginePage::Cut); break;
        case kCopy: triggerPageAction(QWebEnginePage::Copy); break;
        case kEditPaste:
            // In HTML mode, a picture on the clipboard becomes a file via PasteSpecial; any other
            // content, and every paste in text mode, uses the engine's own paste.
            if (m_mode != Mode::Html || !PasteSpecial(QApplication::clipboard()->mimeData()))
                triggerPageAction(QWebEnginePage::Paste);
            break;
        case kEditUndo: triggerPageAction(QWebEnginePage::Undo); break;
        case kEditRedo: triggerPageAction(QWebEnginePage::Redo); break;
        case kSelectAll: triggerPageAction(QWebEnginePage::SelectAll); break;
        case kEditDelete:
            if (m_mode == Mode::Html) {
                Exec(QStringLiteral("delete"));
            } else {
                // Text notes delete by replacing the selection with empty text through the editor
                // script instead of the HTML delete command.
                RunScript(QStringLiteral("tsEditor.insertText('')"), afterwards);
            }
            break;
        case kFontDialog: FontDialog(); break;
        // Printing returns PrintPage's result directly and skips the RefreshState below.
        case kPrint: return PrintPage(this, true);
        case kPrintDirect: return PrintPage(this, false);
        case kHyperlink: InsertLink(); break;
        case kInsertTable: InsertTable(); break;
        case kInsertDate: InsertDate(); break;
        case kNudge:
        case kAlignGrid: PointDialog(id); break;
        case kBackColourDialog: {
            // The dialog starts at white; cancelling gives an invalid colour and leaves the page
            // unchanged. A custom colour clears m_backColourEntry because it may match no menu
            // entry.
            QColor colour = QColorDialog::getColor(Qt::white, this);
            if (colour.isValid()) {
                RunScript(QStringLiteral("tsEditor.setPageBackground(%1)")
                              .arg(ScriptString(ColourOf(colour))),
                          afterwards);
                m_backColourEntry = -1;
            }
            break;
        }
        case kConstrainDrag:
            // The flag is flipped before the page is told, because StateOf reports the flag, not
            // the page.
            m_constrain = !m_constrain;
            RunScript(QStringLiteral("tsEditor.setConstrain(%1)")
                          .arg(m_constrain ? QStringLiteral("true") : QStringLiteral("false")),
                      afterwards);
            break;
        default:
            // Each if-initialiser keeps its name scoped to its branch; an id that StateOf enabled
            // but no branch matches returns false without refreshing.
            if (QString name = ExecName(id); !name.isEmpty()) {
                Exec(name);
            } else if (QString action = TableAction(id); !action.isEmpty()) {
                RunScript(QStringLiteral("tsEditor.table(%1)").arg(ScriptString(action)),
                          afterwards);
            } else if (QString move = PositionAction(id); !move.isEmpty()) {
                RunScript(QStringLiteral("tsEditor.position(%1)").arg(ScriptString(move)),
                          afterwards);
            } else if (id >= kTextColourFirst && id < kTextColourFirst + kColourCount) {
                SetTextColour(id - kTextColourFirst);
            } else if (id >= kBackColourFirst && id < kBackColourFirst + kColourCount) {
                SetBackColour(id - kBackColourFirst);
            } else if (id >= kStyleFirst && id < kStyleFirst + int(kParagraphFormats.size())) {
                // The id's offset indexes kParagraphFormats, and that entry's tag becomes the
                // formatBlock value.
                const std::string_view tag = kParagraphFormats[std::size_t(id - kStyleFirst)].tag;
                Exec(QStringLiteral("formatBlock"),
                     QString::fromLatin1(tag.data(), qsizetype(tag.size())));
            } else {
                return false;
            }
            break;
    }
    RefreshState();
    return true;
}

void CNoteEditView::SetTextColour(int entry) {
    // No entry is recorded here; TextColourEntry works out the checked entry from the colour the
    // page reports afterwards.
    Exec(QStringLiteral("foreColor"), ColourOf(EntryColour(entry)));
}

void CNoteEditView::SetBackColour(int entry) {
    // Recorded before the script runs so StateOf checks the entry at once.
    m_backColourEntry = entry;
    RunScript(QStringLiteral("tsEditor.setPageBackground(%1)")
                  .arg(ScriptString(ColourOf(EntryColour(entry)))),
              [this](const QVariant&) { RefreshState(); });
}

void CNoteEditView::InsertLink() {
    // Waits so the dialog opens with the current link; an invalid answer becomes an empty string.
    const QString current =
        RunScriptAndWait(QStringLiteral("tsEditor.linkAtSelection()")).toString();
    LinkDialog dialog(m_doc, current, this);
    // EditingPossible is checked again because the view's state can change while the modal dialog
    // runs its own event loop.
    if (dialog.exec() != QDialog::Accepted || !EditingPossible()) return;
    RunScript(QStringLiteral("tsEditor.createLink(%1)").arg(ScriptString(dialog.Address())),
              [this](const QVariant&) { RefreshState(); });
}

void CNoteEditView::InsertTable() {
    TableDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted || !EditingPossible()) return;
    const TableDialog::Values v = dialog.Chosen();
    // The two numeric args fill %1 and %2, then the three-string arg fills %3 to %5; ScriptString
    // turns attributes and caption into literals so quotes in them cannot break the call.
    RunScript(QStringLiteral("tsEditor.insertTable(%1, %2, %3, %4, %5)")
                  .arg(v.rows)
                  .arg(v.columns)
                  .arg(ScriptString(v.tableAttributes), ScriptString(v.cellAttributes),
                       ScriptString(v.caption)),
              [this](const QVariant&) { RefreshState(); });
}

void CNoteEditView::InsertDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The dialog is shown with the time at opening; localtime_r fills a local copy instead of
    // shared static storage.
    localtime_r(&now, &local);
    DateTimeDialog dialog(m_context.Settings(), local, this);
    if (dialog.exec() != QDialog::Accepted || !EditingPossible()) return;
    // Written again with the time of the OK.
    now = std::time(nullptr);
    localtime_r(&now, &local);
    const std::string text = FormatDate(dialog.SelectedPattern(), local);
    // A pattern that formats to nothing inserts nothing.
    if (text.empty()) return;
    RunScript(
        QStringLiteral("tsEditor.insertText(%1)").arg(ScriptString(QString::fromStdString(text))),
        [this](const QVariant&) { RefreshState(); });
}

void CNoteEditView::FontDialog() {
    QFont start(m_state.fontName.isEmpty() ? font().family() : m_state.fontName);
    if (m_state.fontSize > 0)
        start.setPointSize(kFontSizePoints[std::size_t(m_state.fontSize - 1)]);
    start.setBold(m_state.bold);
    start.setItalic(m_state.italic);
    start.setUnderline(m_state.underline);
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, start, this);
    if (!ok || !EditingPossible()) return;
    Exec(QStringLiteral("fontName"), chosen.family());
    // PageSizeForPoints maps the chosen point size back to a page size, so sizes between steps are
    // rounded to one of the seven.
    Exec(QStringLiteral("fontSize"), QString::number(PageSizeForPoints(chosen.pointSizeF())));
    // These page commands toggle, so they are sent only when the choice differs from the
    // selection's current state.
    if (chosen.bold() != m_state.bold) Exec(QStringLiteral("bold"));
    if (chosen.italic() != m_state.italic) Exec(QStringLiteral("italic"));
    if (chosen.underline() != m_state.underline) Exec(QStringLiteral("underline"));
}

void CNoteEditView::PointDialog(int command) {
    const bool grid = command == kAlignGrid;
    // Grid values persist in m_gridX and m_gridY between dialogs, while a nudge starts from 0,0
    // each time.
    tessely::PointDialog dialog(grid ? kTextGrid : kTextNudge,
                                grid ? QPoint(m_gridX, m_gridY) : QPoint(0, 0), grid ? 0 : -10000,
                                this);
    if (dialog.exec() != QDialog::Accepted || !EditingPossible()) return;
    const QPoint p = dialog.Chosen();
    if (grid) {
        m_gridX = p.x();
        m_gridY = p.y();
        // No RefreshState follows a grid change; only the nudge re-asks the page.
        RunScript(QStringLiteral("tsEditor.setGrid(%1, %2)").arg(p.x()).arg(p.y()));
    } else {
        RunScript(QStringLiteral("tsEditor.position('nudge', %1, %2)").arg(p.x()).arg(p.y()),
                  [this](const QVariant&) { RefreshState(); });
    }
}

void CNoteEditView::contextMenuEvent(QContextMenuEvent* event) {
    // The editor's own menu: the engine's would offer to reload or save the page.
    QMenu menu(this);
    auto add = [&](int id) {
        // Falls back to the id's number when UiText has no text for it.
        QAction* action = menu.addAction(UiText(id).isEmpty() ? QString::number(id) : UiText(id));
        const CommandState state = StateOf(id);
        action->setEnabled(state.enabled);
        // Only commands that are currently checked become checkable, so the others show no check
        // box.
        if (state.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // Triggering goes through Execute, which checks the command's state again.
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    };
    for (int id : {kEditUndo, kEditRedo}) add(id);
    menu.addSeparator();
    for (int id : {kEditCut, kCopy, kEditPaste, kEditDelete}) add(id);
    // The request can be null, and then no image entry is added.
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    if (request && request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage)
        menu.addAction(pageAction(QWebEnginePage::CopyImageToClipboard));
    menu.addSeparator();
    add(kSelectAll);
    if (m_mode == Mode::Html && EditingPossible()) {
        menu.addSeparator();
        add(kHyperlink);
        add(kInsertTable);
        // Table commands appear only when the caret is in a cell while HTML editing is possible.
        if (m_state.inCell) {
            menu.addSeparator();
            for (int id : kTableCommands) add(id);
        }
    }
    menu.exec(event->globalPos());
}

bool CNoteEditView::PasteSpecial(const QMimeData* data) {
    // A picture on the clipboard becomes a file beside the page, then an attachment.
    if (!data || !data->hasImage()) return false;
    QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return false;
    return InsertPicture(PngOf(image), QStringLiteral("png"));
}

bool CNoteEditView::DropPictures(const QMimeData* data, const QPoint& at) {
    if (!data) return false;
    QList<QByteArray> pictures;
    QStringList suffixes;
    // File URLs take precedence over image data; only local files with a picture suffix are read,
    // and unreadable ones are skipped.
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile() || !IsPictureFile(url.toLocalFile())) continue;
            QFile file(url.toLocalFile());
            // The size is checked before reading, so an oversized file is never loaded; a missing
            // file reports size 0 and then fails to open.
            if (file.size() > kMaxPictureBytes || !file.open(QIODevice::ReadOnly)) continue;
            pictures << file.readAll();
            // The original suffix is kept so file bytes go in unchanged; pictures and suffixes
            // grow in step, so index i pairs them.
            suffixes << QFileInfo(file.fileName()).suffix().toLower();
        }
    } else if (data->hasImage()) {
        QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) {
            pictures << PngOf(image);
            suffixes << QStringLiteral("png");
        }
    }
    if (pictures.isEmpty()) return false;
    // Waits so the caret is at the drop point before the first picture is inserted.
    RunScriptAndWait(QStringLiteral("tsEditor.caretTo(%1, %2)").arg(at.x()).arg(at.y()));
    bool any = false;
    // The |= keeps going after a failed write and reports true if at least one picture was
    // written.
    for (qsizetype i = 0; i < pictures.size(); ++i) any |= InsertPicture(pictures[i], suffixes[i]);
    return any;
}

}  // namespace tessely
