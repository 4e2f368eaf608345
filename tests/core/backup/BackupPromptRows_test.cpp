/*
 * Checks that the narrow read made for a backup gives the same data.json as the complete prompt
 * records. The main test fills one library with text, screenshot, mixed, line-tagged, emptied and
 * deleted prompts, then reads it twice: through the context and through a reader of its own on the
 * container's path. Both lists go through the same writer with the same colours, so a difference
 * left once the date line is removed points to the read. The second test takes a table away and
 * expects no list at all, with an error that names the table.
 */
#include "BackupFixture.h"

#include "core/backup/BackupPromptRows.h"
#include "core/backup/BackupWriter.h"
#include "core/l10n/CategoryColorManager.h"
#include "core/store/Database.h"
#include "core/store/StoreReader.h"

#include <QRegularExpression>

using namespace kestrum;
using namespace kestrum::test;

namespace {

class BackupPromptRowsTest : public BackupFixture {
protected:
    // Opens a reader on the stored library instead of asking the context. A reader that cannot be
    // opened fails the test and gives nullopt, just as a failed read does, but then `error` stays
    // as the caller passed it.
    std::optional<QList<PromptItem>> narrowRead(QString* error = nullptr)
    {
        std::unique_ptr<StoreReader> reader = StoreReader::open(container->path());
        EXPECT_TRUE(reader);
        return reader ? BackupPromptRows::readAll(reader->database(), error) : std::nullopt;
    }
    // data.json of a new archive of `prompts`, without the document's own
    // date (the time of writing).
    QByteArray dataJsonOf(const QList<PromptItem>& prompts)
    {
        QString archive;
        EXPECT_FALSE(BackupWriter::writeArchive(*zip, prompts, *files, CategoryColorManager::storage(*defaults),
                                                backupFolder(), &archive));
        BackupError failure{};
        auto reader = zip->open(archive, {}, &failure);
        EXPECT_TRUE(reader);
        if (!reader)
            return {};
        // A failed read becomes empty JSON, which the check for exactly one date line then
        // reports.
        QByteArray json = reader->read("data.json", 1 << 24).value_or(QByteArray());
        // With MultilineOption `^` matches at the start of a line, and the four spaces fix the
        // depth of the member. The count of 1 shows that nothing else is cut out along with it.
        const QRegularExpression head(QStringLiteral("^    \"created_at\": [^\\n]*\\n"),
                                      QRegularExpression::MultilineOption);
        QString text = QString::fromUtf8(json);
        EXPECT_EQ(text.count(head), 1);
        return text.remove(head).toUtf8();
    }
};

} // namespace

TEST_F(BackupPromptRowsTest, WritesTheSameDataJsonAsTheWholeRecords)
{
    Spec text;
    text.title = "Plain \"quoted\" \\ back\tslash\nnew line";
    text.text = "first\nsecond «ü» 😀";
    text.tags = {"Design", "code", "ux"};
    text.tagColours = {{"code", "34C759"}, {"ux", "FF9500"}};
    // Stored in this order; data.json lists them by number.
    text.versions = {{2, "v two"}, {1, "v one"}};
    const PromptItem plain = addPrompt(text);

    Spec shot;
    shot.title = "Shot";
    shot.text = std::nullopt;
    shot.image = jpeg(1);
    shot.type = PromptCaptureType::screenshot;
    shot.tags = {"screen"};
    PromptItem screenshot = addPrompt(shot);
    // What recognition and annotation leave on a screenshot; never in a backup.
    screenshot.ocrText = QString("recognised text ").repeated(200);
    screenshot.annotationData = QByteArray(20000, 'a');
    screenshot.isArchived = true;
    screenshot.isFavorite = false;
    screenshot.sourceBundleIdentifier = std::nullopt;
    ASSERT_TRUE(context().updatePrompt(screenshot)) << context().lastError().toStdString();

    Spec both;
    // JSON demands an escape for U+0001 but lets U+2028 stand as it is, so this title covers both
    // ways of writing a character.
    both.title = "Оба «ü» \u0001 \u2028";
    both.text = "Текст с картинкой";
    both.image = jpeg(2);
    both.tags = {"фото", "web"};
    both.tagColours = {{"фото", "FF2D55"}};
    both.type = PromptCaptureType::textWithScreenshot;
    const PromptItem withImage = addPrompt(both);
    // The relation in another order than its records were stored in.
    const PromptItem linked = context().fetchPrompt(withImage.id).value();
    ASSERT_TRUE(context().replaceTags(withImage.id, {linked.tagsRelation[1], linked.tagsRelation[0]}));

    // Tags only as lines, as an older library kept them.
    Spec lines;
    lines.title = "Lines";
    PromptItem old = addPrompt(lines);
    old.tagsStorage = "older\nlines";
    ASSERT_TRUE(context().updatePrompt(old));
    // A relation set and emptied: its old lines are not written.
    Spec emptied;
    emptied.title = "Emptied";
    emptied.tags = {"gone"};
    const PromptItem cleared = addPrompt(emptied);
    ASSERT_TRUE(context().replaceTags(cleared.id, {}));
    // A deleted prompt leaves its tag records without a prompt.
    Spec removed;
    removed.tags = {"orphan"};
    removed.versions = {{1, "old"}};
    ASSERT_TRUE(context().deletePrompts({addPrompt(removed).id}));
    // These colours live in the defaults, not in the library, so both archives take them from the
    // same place.
    CategoryColorManager::save({{"code", "AF52DE"}}, *defaults);

    const QList<PromptItem> whole = context().fetchAllPrompts().value();
    const std::optional<QList<PromptItem>> narrow = narrowRead();
    ASSERT_TRUE(narrow);
    // Six prompts were added and one was deleted.
    ASSERT_EQ(narrow->size(), 5);
    ASSERT_EQ(whole.size(), 5);
    // Index 1 is the screenshot. Its whole record must really carry both members, or the next
    // check would pass without showing anything.
    ASSERT_TRUE(whole[1].ocrText && whole[1].annotationData);
    EXPECT_FALSE(narrow->at(1).ocrText || narrow->at(1).annotationData) << "read only what a backup writes";
    // The prompt was added with фото before web and its relation was then swapped, so a read in
    // storage order would give the reverse of the list expected here.
    QStringList order;
    for (const TagEntity& tag : narrow->at(2).tagsRelation)
        order << tag.canonical;
    EXPECT_EQ(order, QStringList({"web", "фото"}));

    const QByteArray before = dataJsonOf(whole);
    const QByteArray after = dataJsonOf(*narrow);
    EXPECT_EQ(after, before);
    // The library above really reaches every kind of member.
    for (const char* part : {"\"isArchived\": true", "\"isFavorite\": true", "\"sourceBundleIdentifier\"",
                             "\"tagColors\"", "\"versionsData\"", "\"imageFileName\"", "\"older\"",
                             "\"categoryColors\"", "\"screenshot\"", "\"textWithScreenshot\""})
        EXPECT_TRUE(after.contains(part)) << part;
    EXPECT_FALSE(after.contains("\"gone\"")) << "an emptied relation writes no tags";
    EXPECT_FALSE(after.contains("orphan"));
    EXPECT_LT(after.indexOf("\"v one\""), after.indexOf("\"v two\""));
}

TEST_F(BackupPromptRowsTest, AFailedReadGivesNothing)
{
    addPrompt(Spec());
    // The prompt's own row can still be read; only its versions cannot. A list without versions
    // must not pass for the library, so the whole read has to fail.
    ASSERT_TRUE(context().database().exec("DROP TABLE prompt_version"));
    QString error;
    EXPECT_FALSE(narrowRead(&error));
    EXPECT_TRUE(error.contains("prompt_version")) << error.toStdString();
}
