/*
 * Reads a backup's JSON token by token and hands out each item as soon as it is complete, keeping
 * only the head. A small recursive-descent parser does the work: one routine walks the members of
 * an object, enforces the key rules and passes each known value to a callback, which may walk a
 * nested object the same way. All levels draw from one token stream, so each must consume exactly
 * its own value. The first false ends the whole read; the entry point then decides which error
 * that was.
 */
#include "BackupDocumentReader.h"

#include "BackupDocumentCodec.h"

#include <QRegularExpression>

namespace kestrum {
namespace {

using Token = JsonPullReader::Token;

// Each known key of one object, as a bit, to find missing and repeated ones.
template <size_t N>
int keyIndex(const QString& key, const char* const (&keys)[N])
{
    // The position found becomes a bit number in object(), so a key list may hold at most 32
    // names; the longest here has 17. The comparison is case-sensitive.
    for (size_t i = 0; i < N; ++i) {
        if (key == QLatin1String(keys[i]))
            return int(i);
    }
    return -1;
}

// Each method is given the first token of its value, already read, and on success has consumed the
// value to its last token, so the caller's next json.next() starts the following one. After false
// the stream stands somewhere inside the value and must not be read further.
struct Parser {
    JsonPullReader& json;

    bool string(Token t, QString* out)
    {
        if (t != Token::String)
            return false;
        *out = json.text();
        return true;
    }
    // A number token is not enough: json.integer() can still refuse it.
    bool integer(Token t, qint64* out) { return t == Token::Number && json.integer(out); }
    bool boolean(Token t, bool* out)
    {
        if (t != Token::True && t != Token::False)
            return false;
        *out = t == Token::True;
        return true;
    }
    bool date(Token t, QDateTime* out)
    {
        if (t != Token::String)
            return false;
        *out = BackupDocumentCodec::parseDate(json.text());
        // parseDate() reports a malformed date only through an invalid result, so this check is
        // what rejects the document.
        return out->isValid();
    }
    bool uuid(Token t, QUuid* out)
    {
        // The form is checked first because QUuid::fromString() also takes other spellings, such
        // as one in braces, and answers a malformed text with a null UUID rather than an error.
        static const QRegularExpression form(
            QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
        if (t != Token::String || !form.match(json.text()).hasMatch())
            return false;
        *out = QUuid::fromString(json.text());
        return true;
    }
    bool stringMap(Token t, QMap<QString, QString>* out)
    {
        if (t != Token::BeginObject)
            return false;
        // A token that is neither a key nor the closing brace ends the loop with false, so input
        // that breaks off cannot keep it running. The keys are free names, not known members:
        // insert() lets a later entry replace an earlier one of the same name. A null value is
        // refused here, unlike in object().
        for (Token k = json.next(); k != Token::EndObject; k = json.next()) {
            if (k != Token::Key)
                return false;
            const QString key = json.text();
            QString value;
            if (!string(json.next(), &value))
                return false;
            out->insert(key, value);
        }
        return true;
    }
    bool strings(Token t, QStringList* out)
    {
        if (t != Token::BeginArray)
            return false;
        for (Token v = json.next(); v != Token::EndArray; v = json.next()) {
            QString text;
            if (!string(v, &text))
                return false;
            out->append(text);
        }
        return true;
    }

    // Reads an object's members: `member(index, first token)` for each known
    // key (index into `keys`), unknown ones skipped. False on a repeated
    // known key, a missing one of `required` (bits) or a fault.
    template <size_t N, typename Member>
    bool object(Token t, const char* const (&keys)[N], quint32 required, Member&& member)
    {
        if (t != Token::BeginObject)
            return false;
        quint32 seen = 0;
        for (Token k = json.next(); k != Token::EndObject; k = json.next()) {
            if (k != Token::Key)
                return false;
            // The key's text is looked up before next() moves the reader on to the value.
            const int index = keyIndex(json.text(), keys);
            const Token v = json.next();
            if (index < 0) {
                // The whole value has to be consumed, nested objects and arrays included, or the
                // loop would take its inner tokens for members of this object.
                if (!json.skip(v))
                    return false;
                continue;
            }
            const quint32 bit = 1u << index;
            if (seen & bit)
                return false;
            // Null stands for an absent member.
            if (v == Token::Null)
                continue;
            // Reached only for a value that is not null, so a required member given as null leaves
            // its bit clear and fails the check at the end.
            seen |= bit;
            if (!member(index, v))
                return false;
        }
        // Optional bits are masked out. With required 0x7, a document with members 0, 1 and 3 has
        // seen 0xb; 0xb & 0x7 is 0x3, so member 2 is missing and the object is refused.
        return (seen & required) == required;
    }

    bool version(Token t, VersionPayload* v)
    {
        static const char* const keys[] = {"versionNumber", "text", "createdAt", "characterCount"};
        // 0xf makes all four members required. The case numbers are positions in `keys`, and
        // `default` can only be the last one, since unknown keys never reach the callback.
        return object(t, keys, 0xf, [&](int index, Token value) {
            switch (index) {
            case 0: return integer(value, &v->versionNumber);
            case 1: return string(value, &v->text);
            case 2: return date(value, &v->createdAt);
            default: return integer(value, &v->characterCount);
            }
        });
    }

    bool item(Token t, BackupItemPayload* p)
    {
        enum {
            id, title, category, sourceApp, sourceBundleIdentifier, captureTypeRaw, tags, tagColors, clickCount,
            rating, isFavorite, isArchived, createdAt, text, imageFileName, versionsData, currentVersionNumber
        };
        // Must stay in the order of the enum above: object() reports positions in this list and
        // the switch reads them as enum values. A new key needs its place in both.
        static const char* const keys[] = {
            "id", "title", "category", "sourceApp", "sourceBundleIdentifier", "captureTypeRaw", "tags", "tagColors",
            "clickCount", "rating", "isFavorite", "isArchived", "createdAt", "text", "imageFileName", "versionsData",
            "currentVersionNumber"};
        // The six members left out may be absent: sourceBundleIdentifier, tagColors, text,
        // imageFileName, versionsData and currentVersionNumber.
        constexpr quint32 required = 1u << id | 1u << title | 1u << category | 1u << sourceApp | 1u << captureTypeRaw
                                     | 1u << tags | 1u << clickCount | 1u << rating | 1u << isFavorite
                                     | 1u << isArchived | 1u << createdAt;
        return object(t, keys, required, [&](int index, Token value) {
            switch (index) {
            case id: return uuid(value, &p->id);
            case title: return string(value, &p->title);
            case category: return string(value, &p->category);
            case sourceApp: return string(value, &p->sourceApp);
            // emplace() sets the optional before the value is read, so an empty string arrives as
            // set and empty, while an absent or null member stays unset. If the value is refused,
            // the whole item is dropped with it.
            case sourceBundleIdentifier: return string(value, &p->sourceBundleIdentifier.emplace());
            case captureTypeRaw: return string(value, &p->captureTypeRaw);
            case tags: return strings(value, &p->tags);
            case tagColors: return stringMap(value, &p->tagColors);
            case clickCount: return integer(value, &p->clickCount);
            case rating: return integer(value, &p->rating);
            case isFavorite: return boolean(value, &p->isFavorite);
            case isArchived: return boolean(value, &p->isArchived);
            case createdAt: return date(value, &p->createdAt);
            case text: return string(value, &p->text.emplace());
            case imageFileName: return string(value, &p->imageFileName.emplace());
            case versionsData:
                if (value != Token::BeginArray)
                    return false;
                for (Token v = json.next(); v != Token::EndArray; v = json.next()) {
                    // Each version is read straight into its place in the list, in the order of
                    // the array.
                    if (!version(v, &p->versionsData.emplace_back()))
                        return false;
                }
                return true;
            default: return integer(value, &p->currentVersionNumber.emplace());
            }
        });
    }
};

} // namespace

// Items reach the sink before the rest of the document has been checked, so a caller must be ready
// to discard what it took when an error comes back. That includes a document of another version,
// which is refused only after its last item.
std::variant<BackupDocumentReader::Head, BackupError> BackupDocumentReader::read(QIODevice& in, const ItemSink& sink,
                                                                                 JsonPullReader::Limits limits)
{
    JsonPullReader json(in, limits);
    Parser parser{json};
    Head head;
    std::optional<BackupError> stopped;
    static const char* const keys[] = {"backup_version", "created_at", "items", "categoryColors"};
    // 0x7 requires the first three keys; categoryColors may be absent.
    const bool decoded = parser.object(json.next(), keys, 0x7, [&](int index, Token value) {
        switch (index) {
        case 0: return parser.integer(value, &head.backupVersion);
        case 1: return parser.date(value, &head.createdAt);
        case 2:
            if (value != Token::BeginArray)
                return false;
            for (Token t = json.next(); t != Token::EndArray; t = json.next()) {
                BackupItemPayload item;
                if (!parser.item(t, &item))
                    return false;
                ++head.itemCount;
                // An empty sink is allowed: the items are then only checked and counted. A sink's
                // error is kept in `stopped`, because the false returned here looks the same as a
                // decoding fault.
                if (sink && (stopped = sink(item)))
                    return false;
            }
            return true;
        default:
            // Set even for an empty object, but not for null, which object() passes over before
            // calling this.
            head.hasCategoryColors = true;
            return parser.stringMap(value, &head.categoryColors);
        }
    });
    // Tested before `decoded`, which is false in this case too; otherwise the sink's own error
    // would be reported as invalidArchive.
    if (stopped)
        return *stopped;
    // Anything after the closing brace of the root object also makes the document unreadable.
    if (!decoded || json.next() != Token::End)
        return BackupError::invalidArchive;
    // Only a document that decodes can be of an unsupported version.
    if (head.backupVersion != BackupDocument::kCurrentVersion)
        return BackupError::unsupportedVersion;
    return head;
}

} // namespace kestrum
