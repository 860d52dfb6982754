/*
 * Converts InstanceMessage values to and from single lines of compact JSON. Encode writes the
 * kind's name from kKindNames and only the members that kind uses. Decode reverses this: it checks
 * the line's length and shape, maps the name back to a kind, and reads each member with ReadText,
 * ReadList or ReadType, which stop at the first fault and give the reason through Fail. One table
 * serves both directions, so a kind missing from it can be neither sent under a name nor received.
 * The Make functions set only the members their kind carries and leave the rest at their defaults.
 */
#include "platform/qt/InstanceMessage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace tessely {

namespace {

using Kind = InstanceMessage::Kind;

// KindName and Decode both scan this table from start to end. A kind left out here makes Encode
// write an empty "kind", which Decode then refuses as unknown.
constexpr std::array<std::pair<Kind, const char*>, 6> kKindNames{{
    {Kind::Show, "show"},
    {Kind::Open, "open"},
    {Kind::AddNoteFromIE, "AddNoteFromIE"},
    {Kind::AddSelectFromIE, "AddSelectFromIE"},
    {Kind::AddNotesFromFiles, "AddNotesFromFiles"},
    {Kind::StartImport, "StartImport"},
}};

// Returns false so callers can write "return Fail(...)". error may be null when the caller does
// not want the reason.
bool Fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// A text member; absent means empty unless required.
bool ReadText(const QJsonObject& object, const char* name, bool required, QString& out,
              QString* error) {
    const QJsonValue value = object.value(QLatin1String(name));
    // A member that is present but null or a number is not undefined, so it is refused below as
    // "not text".
    if (value.isUndefined()) {
        if (required) return Fail(error, QStringLiteral("missing \"%1\"").arg(name));
        out.clear();
        return true;
    }
    if (!value.isString()) return Fail(error, QStringLiteral("\"%1\" is not text").arg(name));
    out = value.toString();
    return true;
}

// A list of texts; paths must be absolute and free of NUL, which no file name holds.
bool ReadList(const QJsonObject& object, const char* name, bool required, bool arePaths,
              QStringList& out, QString* error) {
    // Cleared first, so an absent optional list leaves out empty. On a refusal, out may still hold
    // the items read before the bad one.
    out.clear();
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined()) {
        return required ? Fail(error, QStringLiteral("missing \"%1\"").arg(name)) : true;
    }
    if (!value.isArray()) return Fail(error, QStringLiteral("\"%1\" is not a list").arg(name));
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue& item : array) {
        if (!item.isString()) {
            return Fail(error, QStringLiteral("\"%1\" holds something other than text").arg(name));
        }
        QString text = item.toString();
        if (arePaths) {
            // "notes/a.tsl" is refused and "/home/a.tsl" passes. The arguments list is read with
            // arePaths false and takes any text.
            if (text.isEmpty() || text.contains(QChar(u'\0')) || !QDir::isAbsolutePath(text)) {
                return Fail(error,
                            QStringLiteral("\"%1\" holds a path that is not absolute").arg(name));
            }
        }
        out.append(std::move(text));
    }
    return true;
}

bool ReadType(const QJsonObject& object, int& out, QString* error) {
    const QJsonValue value = object.value(QLatin1String("type"));
    if (value.isUndefined()) {
        out = 0;
        return true;
    }
    // NaN as the default means a non-number also fails the finiteness check. The whole-number and
    // range checks keep static_cast defined: 2.5 and 3e10 are refused, and 3.0 becomes 3.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(number) || number != std::floor(number) ||
        number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        return Fail(error, QStringLiteral("\"type\" is not a whole number"));
    }
    out = static_cast<int>(number);
    return true;
}

QJsonArray ToArray(const QStringList& list) { return QJsonArray::fromStringList(list); }

}  // namespace

// The default members already make a Show message with everything else empty.
InstanceMessage InstanceMessage::MakeShow() { return {}; }

InstanceMessage InstanceMessage::MakeOpen(const QStringList& paths, const QStringList& arguments) {
    InstanceMessage message;
    message.kind = Kind::Open;
    message.paths = paths;
    message.arguments = arguments;
    return message;
}

InstanceMessage InstanceMessage::MakeAddNoteFromIE(const QString& url, const QString& title,
                                                   int type) {
    InstanceMessage message;
    message.kind = Kind::AddNoteFromIE;
    message.url = url;
    message.title = title;
    message.type = type;
    return message;
}

InstanceMessage InstanceMessage::MakeAddSelectFromIE(const QString& url, const QString& title,
                                                     const QString& html) {
    InstanceMessage message;
    message.kind = Kind::AddSelectFromIE;
    message.url = url;
    message.title = title;
    message.html = html;
    return message;
}

InstanceMessage InstanceMessage::MakeAddNotesFromFiles(const QStringList& paths) {
    InstanceMessage message;
    message.kind = Kind::AddNotesFromFiles;
    message.paths = paths;
    return message;
}

InstanceMessage InstanceMessage::MakeStartImport() {
    InstanceMessage message;
    message.kind = Kind::StartImport;
    return message;
}

QString InstanceMessage::KindName(Kind kind) {
    for (const auto& [k, name] : kKindNames) {
        if (k == kind) return QString::fromLatin1(name);
    }
    return {};
}

QByteArray InstanceMessage::Encode() const {
    QJsonObject object;
    object.insert(QStringLiteral("kind"), KindName(kind));
    switch (kind) {
        case Kind::Show:
        case Kind::StartImport: break;
        case Kind::Open:
            object.insert(QStringLiteral("paths"), ToArray(paths));
            object.insert(QStringLiteral("arguments"), ToArray(arguments));
            break;
        case Kind::AddNoteFromIE:
            object.insert(QStringLiteral("url"), url);
            object.insert(QStringLiteral("title"), title);
            object.insert(QStringLiteral("type"), type);
            break;
        case Kind::AddSelectFromIE:
            object.insert(QStringLiteral("url"), url);
            object.insert(QStringLiteral("title"), title);
            object.insert(QStringLiteral("html"), html);
            break;
        case Kind::AddNotesFromFiles: object.insert(QStringLiteral("paths"), ToArray(paths)); break;
    }
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The limit applies to the line without its newline, matching Decode. An oversized message
    // yields an empty array rather than a cut-off line.
    if (line.size() > kMaxLineBytes) return {};
    line.append('\n');
    return line;
}

std::optional<InstanceMessage> InstanceMessage::Decode(const QByteArray& input, QString* error) {
    // "\r\n" may end the line; anything longer than that is over the limit.
    if (input.size() > kMaxLineBytes + 2) {
        Fail(error, QStringLiteral("line too long"));
        return std::nullopt;
    }
    QByteArray line = input;
    // Only one "\n" and then one "\r" are removed. With "\n\n" at the end, the second newline
    // stays in the line and is refused below as a second line.
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    if (line.size() > kMaxLineBytes) {
        Fail(error, QStringLiteral("line too long"));
        return std::nullopt;
    }
    if (line.contains('\n')) {
        Fail(error, QStringLiteral("more than one line"));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    // Valid JSON that is an array, a text or a number is refused here as well.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        Fail(error, QStringLiteral("not a JSON object"));
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue kindValue = object.value(QLatin1String("kind"));
    if (!kindValue.isString()) {
        Fail(error, QStringLiteral("missing \"kind\""));
        return std::nullopt;
    }
    InstanceMessage message;
    bool known = false;
    // The loop does not stop at a match, but the names are distinct, so at most one entry matches.
    // The comparison is case-sensitive, so "Show" is unknown.
    for (const auto& [k, name] : kKindNames) {
        if (kindValue.toString() == QLatin1String(name)) {
            message.kind = k;
            known = true;
        }
    }
    if (!known) {
        Fail(error, QStringLiteral("unknown kind"));
        return std::nullopt;
    }

    // Each case chains its reads with &&, so reading stops at the first failing member and error
    // describes that member.
    bool ok = true;
    switch (message.kind) {
        case Kind::Show:
        case Kind::StartImport: break;
        case Kind::Open:
            ok = ReadList(object, "paths", true, true, message.paths, error) &&
                 ReadList(object, "arguments", false, false, message.arguments, error);
            break;
        case Kind::AddNoteFromIE:
            ok = ReadText(object, "url", true, message.url, error) &&
                 ReadText(object, "title", false, message.title, error) &&
                 ReadType(object, message.type, error);
            break;
        case Kind::AddSelectFromIE:
            ok = ReadText(object, "url", true, message.url, error) &&
                 ReadText(object, "title", false, message.title, error) &&
                 ReadText(object, "html", false, message.html, error);
            break;
        case Kind::AddNotesFromFiles:
            ok = ReadList(object, "paths", true, true, message.paths, error);
            break;
    }
    // On refusal the partly filled message is dropped.
    if (!ok) return std::nullopt;
    return message;
}

}  // namespace tessely
