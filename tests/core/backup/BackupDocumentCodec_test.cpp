/*
 * Pins down the backup file format from both sides. BackupDocumentCodec turns a whole document
 * into JSON and back, and BackupDocumentWriter produces the same bytes piece by piece through
 * begin, append for each item, and finish. Hand-made JSON checks what decoding accepts, what it
 * calls invalid and what it calls an unsupported version. The writer's output is compared with the
 * codec's and, where key order allows, with Qt's own JSON printer, then decoded again. Most tests
 * start from fullDocument or from small JSON texts built by itemJson and documentJson.
 */
#include "BackupFixture.h"

#include "core/backup/BackupDocumentCodec.h"
#include "core/backup/BackupDocumentWriter.h"
#include "core/backup/JsonText.h"

#include <QBuffer>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Written in upper case because that is how the encoder prints UUIDs; decoding takes lower case as
// well.
const QString kId = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// One item with its fields filled in and one with the bare minimum, so a single document covers
// both members that are written and members that are left out.
BackupDocument fullDocument()
{
    BackupItemPayload item;
    item.id = QUuid::fromString(kId);
    item.title = "Title «x»";
    item.category = "code";
    item.sourceApp = "Terminal";
    item.sourceBundleIdentifier = "org.example.term";
    item.captureTypeRaw = "textWithScreenshot";
    item.tags = {"Design", "code"};
    item.tagColors = {{"design", "FF9500"}};
    item.clickCount = 5;
    item.rating = -2;
    item.isFavorite = true;
    item.isArchived = true;
    // This is 2025-03-01T09:15:00Z. Whole seconds matter: formatDate drops fractions, so a time
    // with milliseconds would not survive the round trip.
    item.createdAt = QDateTime::fromSecsSinceEpoch(1740820500, Qt::UTC);
    item.text = "line 1\nline 2";
    item.imageFileName = kId + ".jpg";
    // The count of 42 does not match the three letters of "old", which shows that the stored
    // number is carried along and not worked out from the text.
    item.versionsData = {{1, "old", QDateTime::fromSecsSinceEpoch(1740820000, Qt::UTC), 42}};
    item.currentVersionNumber = 2;
    BackupItemPayload bare;
    bare.id = QUuid::createUuid();
    bare.createdAt = item.createdAt;
    bare.captureTypeRaw = "text";
    bare.currentVersionNumber = 1;
    BackupDocument d;
    d.createdAt = QDateTime::fromSecsSinceEpoch(1740820560, Qt::UTC);
    d.items = {item, bare};
    d.categoryColors = {{"code", "34C759"}};
    d.hasCategoryColors = true;
    return d;
}

enum class Outcome { ok, invalid, unsupported };

// Folds the decoder's result into three outcomes: every error other than unsupportedVersion counts
// as invalid, so the table below does not depend on finer error kinds.
Outcome outcome(const QByteArray& json)
{
    const auto result = BackupDocumentCodec::decode(json);
    if (std::holds_alternative<BackupDocument>(result))
        return Outcome::ok;
    return std::get<BackupError>(result) == BackupError::unsupportedVersion ? Outcome::unsupported : Outcome::invalid;
}

} // namespace

// Whole items are compared with operator==, which also covers the members that the bare item
// lacks.
TEST(BackupDocumentCodec, RoundTripKeepsEveryField)
{
    const BackupDocument original = fullDocument();
    const auto decoded = BackupDocumentCodec::decode(BackupDocumentCodec::encode(original));
    ASSERT_TRUE(std::holds_alternative<BackupDocument>(decoded));
    const BackupDocument& d = std::get<BackupDocument>(decoded);
    EXPECT_EQ(d.createdAt, original.createdAt);
    EXPECT_EQ(d.categoryColors, original.categoryColors);
    EXPECT_TRUE(d.hasCategoryColors);
    ASSERT_EQ(d.items.size(), 2);
    EXPECT_EQ(d.items[0], original.items[0]);
    EXPECT_EQ(d.items[1], original.items[1]);
}

TEST(BackupDocumentCodec, WritesSortedKeysAndLeavesAbsentMembersOut)
{
    BackupDocument d = fullDocument();
    // hasCategoryColors stays true here, so the key's absence shows that the encoder goes by the
    // map being empty and not by the flag.
    d.categoryColors.clear();
    const QString text = QString::fromUtf8(BackupDocumentCodec::encode(d));
    EXPECT_FALSE(text.contains("categoryColors"));
    EXPECT_FALSE(text.contains("null"));
    EXPECT_TRUE(text.contains("\n")) << "pretty printed";
    EXPECT_LT(text.indexOf("\"backup_version\": 1"), text.indexOf("\"created_at\": \"2025-03-01T09:16:00Z\""));
    EXPECT_LT(text.indexOf("\"created_at\""), text.indexOf("\"items\""));
    // Item keys in ascending order.
    const QStringList keys = {"captureTypeRaw", "category", "clickCount", "createdAt", "currentVersionNumber", "id",
                              "imageFileName", "isArchived", "isFavorite", "rating", "sourceApp",
                              "sourceBundleIdentifier", "tagColors", "tags", "text", "title", "versionsData"};
    qsizetype last = -1;
    for (const QString& key : keys) {
        // The closing quote in the pattern matters: "text" would otherwise match inside the value
        // "textWithScreenshot" near the top of the item. A missing key gives -1, which is never
        // above last, so absence fails the check as well as wrong order.
        const qsizetype at = text.indexOf("\"" + key + "\"");
        EXPECT_GT(at, last) << key.toStdString();
        last = at;
    }
    EXPECT_TRUE(text.contains("\"id\": \"" + kId + "\"")) << "upper-case UUID";
    // The bare item has neither sourceBundleIdentifier, tagColors, text, image nor versions.
    const QJsonObject bare = QJsonDocument::fromJson(text.toUtf8()).object()["items"].toArray()[1].toObject();
    for (const char* key : {"sourceBundleIdentifier", "tagColors", "text", "imageFileName", "versionsData"})
        EXPECT_FALSE(bare.contains(key)) << key;
    EXPECT_EQ(bare["currentVersionNumber"].toInteger(), 1);
}

TEST(BackupDocumentCodec, DecodeAcceptsOrRefusesAsTheFormatSays)
{
    const QString item = itemJson(kId);
    // Invalid content outranks the version: version 2 with a sound item is unsupported, but
    // version 2 with a malformed id is invalid. A caller told "unsupported" therefore knows that
    // the items shown here were otherwise readable.
    const struct {
        const char* what;
        // Many rows take valid JSON and swap one spot with replace(). If the helper's text changes
        // and the pattern no longer matches, replace() does nothing and the row silently tests the
        // unchanged document, so keep the patterns in step with itemJson and documentJson.
        QByteArray json;
        // Integers are judged by value, not spelling: 1.0 and 2e3 pass, 1.5 does not. The range is
        // that of a signed 64-bit number, so -9223372036854775808 (minus 2 to the 63rd) passes
        // while 9223372036854775808 is one too many.
        Outcome expected;
    } cases[] = {
        {"minimal", documentJson({item}), Outcome::ok},
        {"empty items", documentJson({}), Outcome::ok},
        {"lower-case uuid", documentJson({itemJson(kId.toLower())}), Outcome::ok},
        {"unknown keys", documentJson({itemJson(kId, R"("future":{"x":1})")}).replace("{\"backup", "{\"zz\":1,\"backup"), Outcome::ok},
        {"text null", documentJson({itemJson(kId, R"("text":null)")}), Outcome::ok},
        {"integral 1.0", documentJson({itemJson(kId, R"("currentVersionNumber":1.0)")}), Outcome::ok},
        {"version 2", documentJson({item}, 2), Outcome::unsupported},
        {"version 2, bad item", documentJson({itemJson("nope")}, 2), Outcome::invalid},
        {"version as text", QByteArray(documentJson({item})).replace("\"backup_version\":1", "\"backup_version\":\"1\""), Outcome::invalid},
        {"version missing", QByteArray(documentJson({item})).replace("\"backup_version\":1,", ""), Outcome::invalid},
        {"created_at not ISO", QByteArray(documentJson({item})).replace("\"created_at\":\"2025-03-01T09:15:00Z\"", "\"created_at\":\"01.03.2025 09:15\""), Outcome::invalid},
        {"date only", QByteArray(documentJson({item})).replace("\"created_at\":\"2025-03-01T09:15:00Z\"", "\"created_at\":\"2025-03-01\""), Outcome::invalid},
        {"braced uuid", documentJson({itemJson("{" + kId + "}")}), Outcome::invalid},
        {"rating fraction", documentJson({itemJson(kId).replace("\"rating\":0", "\"rating\":1.5")}), Outcome::invalid},
        {"flag as number", documentJson({itemJson(kId).replace("\"isFavorite\":false", "\"isFavorite\":0")}), Outcome::invalid},
        {"title missing", documentJson({itemJson(kId).replace("\"title\":\"T\",", "")}), Outcome::invalid},
        {"tag not text", documentJson({itemJson(kId).replace("\"tags\":[]", "\"tags\":[1]")}), Outcome::invalid},
        {"version without text", documentJson({itemJson(kId, R"("versionsData":[{"versionNumber":1,"createdAt":"2025-03-01T09:15:00Z","characterCount":3}])")}), Outcome::invalid},
        {"not JSON", "PK\x03\x04 garbage", Outcome::invalid},
        {"array root", "[]", Outcome::invalid},
        {"empty", "", Outcome::invalid},
        // Read as a stream: faults anywhere, also after good items.
        {"cut in an item", documentJson({item, item}).left(documentJson({item, item}).size() - 40), Outcome::invalid},
        {"cut after the root", documentJson({item}).chopped(1), Outcome::invalid},
        {"text after the root", documentJson({item}) + " {}", Outcome::invalid},
        {"white space after the root", documentJson({item}) + " \n\t\r\n", Outcome::ok},
        {"byte order mark", "\xEF\xBB\xBF" + documentJson({item}), Outcome::ok},
        {"unterminated string", documentJson({itemJson(kId, R"("text":"abc)")}), Outcome::invalid},
        {"raw line break in a string", documentJson({itemJson(kId, "\"text\":\"a\nb\"")}), Outcome::invalid},
        {"unknown escape", documentJson({itemJson(kId, R"("text":"a\qb")")}), Outcome::invalid},
        {"short unicode escape", documentJson({itemJson(kId, R"("text":"a\u12")")}), Outcome::invalid},
        {"invalid UTF-8", documentJson({itemJson(kId, R"("text":"MARK")")}).replace("MARK", "a\xC3\x28" "b"), Outcome::invalid},
        {"UTF-8 surrogate", documentJson({itemJson(kId, R"("text":"MARK")")}).replace("MARK", "a\xED\xA0\x80"), Outcome::invalid},
        {"UTF-8 in a key", documentJson({itemJson(kId, R"("MARK":1)")}).replace("MARK", "\xFF"), Outcome::invalid},
        {"escaped lone surrogate", documentJson({itemJson(kId, R"("text":"a\ud800b\udc00")")}), Outcome::ok},
        {"second item wrong type", documentJson({item, itemJson(kId.toLower().replace('f', '0')).replace("\"clickCount\":0", "\"clickCount\":\"0\"")}), Outcome::invalid},
        {"items not an array", QByteArray(documentJson({})).replace("\"items\":[]", "\"items\":{}"), Outcome::invalid},
        {"items null", QByteArray(documentJson({})).replace("\"items\":[]", "\"items\":null"), Outcome::invalid},
        {"item not an object", documentJson({"[]"}), Outcome::invalid},
        {"key repeated", documentJson({itemJson(kId, R"("title":"again")")}), Outcome::invalid},
        {"unknown key repeated", documentJson({itemJson(kId, R"("x":1,"x":2)")}), Outcome::ok},
        {"deep unknown value", documentJson({itemJson(kId, "\"x\":" + QString(50, '[') + QString(50, ']'))}), Outcome::ok},
        {"too deep", documentJson({itemJson(kId, "\"x\":" + QString(70, '[') + QString(70, ']'))}), Outcome::invalid},
        {"nesting left open", documentJson({itemJson(kId, "\"x\":" + QString(10, '['))}), Outcome::invalid},
        {"trailing comma", QByteArray(documentJson({item})).replace("}]}", "},]}"), Outcome::invalid},
        {"leading zero", documentJson({itemJson(kId).replace("\"rating\":0", "\"rating\":01")}), Outcome::invalid},
        {"bare minus", documentJson({itemJson(kId).replace("\"rating\":0", "\"rating\":-")}), Outcome::invalid},
        {"exponent", documentJson({itemJson(kId).replace("\"rating\":0", "\"rating\":2e3")}), Outcome::ok},
        {"beyond 64 bits", documentJson({itemJson(kId).replace("\"rating\":0", "\"rating\":9223372036854775808")}), Outcome::invalid},
        {"lowest 64-bit", documentJson({itemJson(kId).replace("\"rating\":0", "\"rating\":-9223372036854775808")}), Outcome::ok},
        {"misspelt literal", documentJson({itemJson(kId).replace("\"isFavorite\":false", "\"isFavorite\":fals")}), Outcome::invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(c.json), c.expected) << c.what;
}

// Missing optional members are no error; they must come back as absent and not as some default.
TEST(BackupDocumentCodec, ItemWithoutCurrentVersionDecodesAsAbsent)
{
    const auto decoded = BackupDocumentCodec::decode(documentJson({itemJson(kId)}));
    ASSERT_TRUE(std::holds_alternative<BackupDocument>(decoded));
    const BackupDocument& d = std::get<BackupDocument>(decoded);
    ASSERT_EQ(d.items.size(), 1);
    EXPECT_FALSE(d.items[0].currentVersionNumber);
    // False means that there is no text at all, which is different from an empty one.
    EXPECT_FALSE(d.items[0].text);
    EXPECT_FALSE(d.hasCategoryColors);
}

TEST(BackupDocumentCodec, DatesAreInternetDateTimes)
{
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1740820500, Qt::UTC); // 2025-03-01T09:15:00Z
    // An offset is required and is applied: 11:15 at +02:00 and 04:45 at -04:30 are both 09:15
    // UTC. Impossible values such as 30 February or hour 25 are refused, not rolled over. The
    // empty expected value is an invalid QDateTime, and Qt treats two invalid ones as equal.
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2025-03-01T09:15:00Z", base},
        {"2025-03-01T09:15:00.250Z", base.addMSecs(250)},
        {"2025-03-01T11:15:00+02:00", base},
        {"2025-03-01T04:45:00-04:30", base},
        {"2025-03-01T09:15:00", {}},
        {"2025-03-01 09:15:00Z", {}},
        {"2025-02-30T09:15:00Z", {}},
        {"2025-03-01T25:15:00Z", {}},
        {"01.03.2025 09:15", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupDocumentCodec::parseDate(c.text), c.expected) << c.text;
    // Formatting converts local time to UTC and cuts the fraction off: 09:15:00.999 stays at :00
    // and is not rounded up to :01.
    EXPECT_EQ(BackupDocumentCodec::formatDate(base.addMSecs(999).toLocalTime()), "2025-03-01T09:15:00Z");
}

// The streaming writer and the codec have to agree byte for byte, so a change to the layout of one
// needs the same change in the other. The variants cover the places where separators and brackets
// depend on what is present: no colours, no items, neither, and a single item.
TEST(BackupDocumentWriter, StreamsTheSameBytesAsTheWholeDocument)
{
    BackupDocument noColours = fullDocument();
    noColours.categoryColors.clear();
    BackupDocument empty = fullDocument();
    empty.items.clear();
    BackupDocument emptyWithoutColours = empty;
    emptyWithoutColours.categoryColors.clear();
    BackupDocument one = fullDocument();
    one.items.removeLast();
    // Text that JSON escapes: quotes, backslashes, control characters, line ends.
    one.items[0].text = QString("a \"quote\" \\ back\ttab\r\nnew\x01line \u2028 end");
    // The line break and the two spaces after it belong to the text, and must not be confused with
    // the indentation of the pretty-printed output.
    one.items[0].versionsData.append({2, "second\n  indented", one.items[0].createdAt, 0});
    // Values at the edges of what the writer prints by hand.
    BackupDocument unusual = fullDocument();
    BackupItemPayload& odd = unusual.items[0];
    QString controls;
    // Collects all 32 control characters from U+0000 to U+001F; the text therefore starts with a
    // NUL, which must not end it.
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    odd.text = controls + QString::fromUtf16(u"\u007f \u00e9 \u2028 \U0001F600 / end");
    // Two surrogates without a partner, then 0xDBFF with 0xDFFF, which form the valid pair for
    // U+10FFFF. The title is compared after decoding, so the lone halves must survive and not turn
    // into replacement characters.
    odd.title = QString("lone ") + QChar(char16_t(0xD800)) + " and " + QChar(char16_t(0xDC00)) + " pair "
                + QChar(char16_t(0xDBFF)) + QChar(char16_t(0xDFFF));
    odd.tags = {QString::fromUtf16(u"\U0001F600"), QString::fromUtf16(u"\uFF01"), "Z", "a", ""};
    // These keys sort differently by unit and by code point. U+1F600 starts with the unit 0xD83D,
    // which is below 0xFF01, yet as a code point it is the larger one.
    odd.tagColors = {{QString::fromUtf16(u"\U0001F600"), "111111"}, {QString::fromUtf16(u"\uFF01"), "222222"}, {"z", "333333"},
                     {QString::fromUtf16(u"\u00e9t\u00e9"), "444444"}};
    // The 64-bit extremes show up any detour through double, which would turn 9223372036854775807
    // into 9223372036854775808.
    odd.clickCount = std::numeric_limits<qint64>::max();
    odd.rating = std::numeric_limits<qint64>::min();
    // One millisecond before the epoch. Cutting the fraction off the clock time gives
    // 1969-12-31T23:59:59Z, whereas dividing the millisecond count towards zero would give
    // 1970-01-01T00:00:00Z.
    odd.createdAt = QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC);
    // Year 1 needs padding to four digits, and the last millisecond of 9999 would reach a
    // five-digit year if it were rounded up.
    odd.versionsData = {{-3, "", QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), -1},
                        {0, "\r\n", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC), 0}};
    odd.currentVersionNumber = 0;
    // Built in local time, so the UTC text depends on the machine's zone; codec and writer must
    // convert it alike.
    unusual.items[1].createdAt = QDateTime(QDate(2024, 2, 29), QTime(12, 0, 0, 500)).toLocalTime();
    unusual.categoryColors = {{QString::fromUtf16(u"\u0444\u043e\u0442\u043e"), "FF2D55"}, {"Code", "34C759"},
                              {QString::fromUtf16(u"\U0001F600"), "000000"}};
    // Qt's reader sorts keys beyond the BMP by code point, QJsonObject::insert
    // by UTF-16 unit, so that document does not print back the same
    // through Qt (the order of non-ASCII keys is ours to choose).
    const struct {
        const char* what;
        BackupDocument document;
        // Rows that leave this out get true; only the document with keys beyond the BMP switches
        // the comparison with Qt off.
        bool sameThroughQtReader = true;
    } cases[] = {
        {"full", fullDocument()},
        {"unusual values", unusual, false},
        {"no category colours", noColours},
        {"no items", empty},
        {"no items, no colours", emptyWithoutColours},
        {"one item with escapes", one},
    };
    for (const auto& c : cases) {
        QByteArray streamed;
        QBuffer buffer(&streamed);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        BackupDocumentWriter writer(buffer);
        ASSERT_TRUE(writer.begin(c.document.createdAt, c.document.categoryColors)) << c.what;
        // itemBytes needs no writer object, so an item's bytes can be prepared apart from the
        // stream; append then adds them in list order.
        for (const BackupItemPayload& item : c.document.items)
            ASSERT_TRUE(writer.append(BackupDocumentWriter::itemBytes(item))) << c.what;
        ASSERT_TRUE(writer.finish()) << c.what;
        EXPECT_EQ(streamed, BackupDocumentCodec::encode(c.document)) << c.what;
        if (c.sameThroughQtReader) {
            EXPECT_EQ(QJsonDocument::fromJson(streamed).toJson(QJsonDocument::Indented), streamed) << c.what;
        }
        // Our reader takes back what was written, texts and keys unchanged.
        const auto decoded = BackupDocumentCodec::decode(streamed);
        ASSERT_TRUE(std::holds_alternative<BackupDocument>(decoded)) << c.what;
        const BackupDocument& d = std::get<BackupDocument>(decoded);
        EXPECT_EQ(d.categoryColors, c.document.categoryColors) << c.what;
        // The loop below indexes both lists by the same number, so unequal sizes must end the test
        // here.
        ASSERT_EQ(d.items.size(), c.document.items.size()) << c.what;
        // Dates are left out of the comparison because the unusual document holds fractions of a
        // second, which writing drops: 12:00:00.500 would come back as 12:00:00.
        for (qsizetype i = 0; i < d.items.size(); ++i) {
            EXPECT_EQ(d.items[i].title, c.document.items[i].title) << c.what;
            EXPECT_EQ(d.items[i].text, c.document.items[i].text) << c.what;
            EXPECT_EQ(d.items[i].tags, c.document.items[i].tags) << c.what;
            EXPECT_EQ(d.items[i].tagColors, c.document.items[i].tagColors) << c.what;
            EXPECT_EQ(d.items[i].rating, c.document.items[i].rating) << c.what;
            EXPECT_EQ(d.items[i].clickCount, c.document.items[i].clickCount) << c.what;
        }
    }
}

TEST(JsonText, StringsAreWrittenAsQtWritesThem)
{
    // Covers a null string, short escapes, an embedded NUL and characters beyond ASCII. The last
    // text puts the low surrogate before the high one, so the two do not form a pair.
    for (const QString& text : {QString(), QString("plain"), QString::fromUtf16(u"quote \" back \\ slash / tab\t nul") + QChar(0),
                                QString::fromUtf16(u"\u00e9\u0444\u2028\U0001F600\u007f\r\n\b\f"),
                                QString("x") + QChar(char16_t(0xDC00)) + QChar(char16_t(0xD800))}) {
        QByteArray ours;
        JsonText::appendString(ours, text);
        QJsonObject o;
        o.insert("k", text);
        // Qt prints only whole objects or arrays, so our string is wrapped in the same one-key
        // object. Compact output adds no white space, which lets the bytes be compared directly.
        EXPECT_EQ("{\"k\":" + ours + "}", QJsonDocument(o).toJson(QJsonDocument::Compact)) << text.toStdString();
    }
}

// A buffer opened for reading refuses every write. Each of the three calls has to report that, so
// the failure is still visible to a caller that looks only at finish().
TEST(BackupDocumentWriter, ReportsAFailedWrite)
{
    QByteArray bytes;
    QBuffer readOnly(&bytes);
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    BackupDocumentWriter writer(readOnly);
    EXPECT_FALSE(writer.begin(QDateTime::currentDateTimeUtc(), {}));
    EXPECT_FALSE(writer.append(BackupDocumentWriter::itemBytes(fullDocument().items[0])));
    EXPECT_FALSE(writer.finish());
}
