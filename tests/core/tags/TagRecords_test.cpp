/*
 * Follows tag records from creation out of typed text to removal once their prompt is gone, and
 * checks the two summaries drawn from a list of prompts. Creation uses the language detector and
 * the dictionary to fill in all six languages. Only the cleanup tests need a store; the summaries
 * work on prompts in memory. Both summaries leave out archived prompts and screenshots.
 */
#include "TempStore.h"
#include "core/tags/TagLibraryContext.h"
#include "core/tags/TagLibraryStats.h"
#include "core/tags/TagRecords.h"
#include "platform/fake/FakeLanguageRecognizer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Words the dictionary does not know, such as "tag17", reach the recogniser, so a fixed answer
// keeps their language at English.
TagLanguageDetector detector()
{
    auto recognizer = std::make_shared<FakeLanguageRecognizer>();
    recognizer->setFallback(QString("en"));
    return TagLanguageDetector(recognizer);
}

// Only the stored text is filled, one tag per line, and no records. Displayed names therefore come
// straight from these lines, unless a test adds tagsRelation itself.
PromptItem prompt(const QString& category, const QStringList& storage, bool archived = false,
                  const QString& type = "text")
{
    PromptItem p;
    p.id = QUuid::createUuid();
    p.category = category;
    p.tagsStorage = storage.join(u'\n');
    p.isArchived = archived;
    p.captureTypeRaw = type;
    p.createdAt = QDateTime::currentDateTimeUtc();
    return p;
}

} // namespace

namespace kestrum {
// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of the
// type. In the unnamed namespace above it would be ignored, and a failed comparison would not
// print entries in this form.
void PrintTo(const TagLibraryStats::Entry& e, std::ostream* os)
{
    *os << e.tag.toStdString() << "=" << e.count;
}
} // namespace kestrum

TEST(TagRecords, CreateTagEntity)
{
    const TagLanguageDetector d = detector();
    // The text is trimmed and lower-cased, then stored under its detected language. The other
    // languages keep the dictionary's spelling, hence "Design" with a capital for German.
    const TagEntity ru = TagRecords::createTagEntity(QString::fromUtf8("  Дизайн \n"), d);
    EXPECT_EQ(ru.canonical, QString::fromUtf8("дизайн"));
    EXPECT_EQ(ru.translations(), (TagEntity::Translations{{"ru", QString::fromUtf8("дизайн")}, {"en", "design"},
                                                          {"de", "Design"}, {"fr", "design"},
                                                          {"es", QString::fromUtf8("diseño")}, {"it", "design"}}));
    // A new record belongs to no prompt and has no colour.
    EXPECT_TRUE(ru.colorHex.isEmpty());
    EXPECT_FALSE(ru.promptId.has_value());

    const TagEntity programming = TagRecords::createTagEntity("Programming", d);
    EXPECT_EQ(programming.canonical, "programming");
    // No translation is spelled "programming", so the dictionary offers nothing. The five other
    // languages are still present with empty names, which the display treats as no name.
    EXPECT_EQ(programming.translations(), (TagEntity::Translations{{"en", "programming"}, {"ru", ""}, {"de", ""},
                                                                   {"fr", ""}, {"es", ""}, {"it", ""}}));

    const TagEntity code = TagRecords::createTagEntity("code", d);
    EXPECT_EQ(code.translations(), (TagEntity::Translations{{"en", "code"}, {"ru", QString::fromUtf8("код")},
                                                            {"de", "code"}, {"fr", "code"},
                                                            {"es", QString::fromUtf8("código")}, {"it", "codice"}}));

    const TagEntity bild = TagRecords::createTagEntity("Bild", d); // German by the dictionary
    // The entry of the detected language is the typed text in lower case, not the dictionary's
    // "Bild". The others are reached through the reverse index: "bild" leads to "image".
    EXPECT_EQ(bild.translations().value("de"), "bild");
    EXPECT_EQ(bild.translations().value("en"), "image");

    const TagEntity empty = TagRecords::createTagEntity("   ", d);
    // Blank text is not refused: it gives an empty canonical name, counts as English, and still
    // has all six entries.
    EXPECT_EQ(empty.canonical, "");
    EXPECT_EQ(empty.translations().value("en"), "");
    EXPECT_EQ(empty.translations().size(), 6);

    const TagEntity a = TagRecords::createTagEntity("design", d);
    const TagEntity b = TagRecords::createTagEntity("design", d);
    // Equal text does not lead to a shared record; each call makes one with its own id.
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.id.isNull());
}

TEST(TagRecords, CleanupOrphanTagsInBatches)
{
    test::TempStore store;
    const TagLanguageDetector d = detector();
    // 4,500 orphans (a prompt deleted) and one record that still has its prompt.
    QList<TagEntity> tags;
    for (int i = 0; i < 4500; ++i)
        tags.append(TagRecords::createTagEntity(QStringLiteral("tag%1").arg(i), d));
    PromptItem doomed = prompt("code", {});
    // Inserting the prompt stores its tag records too; deleting it later leaves them behind
    // without a prompt, which is what makes them orphans.
    doomed.tagsRelation = tags;
    PromptItem kept = prompt("code", {"keep"});
    kept.tagsRelation = {TagRecords::createTagEntity("keep", d)};
    ASSERT_TRUE(store.context().insertPrompt(doomed)) << store.context().lastError().toStdString();
    ASSERT_TRUE(store.context().insertPrompt(kept));
    ASSERT_TRUE(store.context().deletePrompts({doomed.id}));

    // The spy starts after the setup so that the commits of the inserts and the deletion are not
    // counted.
    QSignalSpy commits(store.container.get(), &AppModelContainer::changed);
    EXPECT_EQ(TagRecords::cleanupOrphanTags(store.context()), 4500);
    EXPECT_EQ(commits.count(), 3); // 2000, 2000, 500
    const auto remaining = store.context().fetchAllTags();
    ASSERT_TRUE(remaining);
    // Has to stop the test on failure, since first() on an empty list is undefined.
    ASSERT_EQ(remaining->size(), 1);
    EXPECT_EQ(remaining->first().canonical, "keep");

    commits.clear();
    EXPECT_EQ(TagRecords::cleanupOrphanTags(store.context()), 0);
    EXPECT_EQ(commits.count(), 0); // nothing to delete, nothing saved
}

TEST(TagRecords, CleanupWithExactlyOneBatch)
{
    test::TempStore store;
    const TagLanguageDetector d = detector();
    PromptItem doomed = prompt("code", {});
    // Exactly one full batch: no short batch follows to mark the end, so the cleanup must also
    // finish when nothing is left after a full one.
    for (int i = 0; i < 2000; ++i)
        doomed.tagsRelation.append(TagRecords::createTagEntity(QStringLiteral("t%1").arg(i), d));
    ASSERT_TRUE(store.context().insertPrompt(doomed));
    ASSERT_TRUE(store.context().deletePrompts({doomed.id}));
    EXPECT_EQ(TagRecords::cleanupOrphanTags(store.context()), 2000);
    EXPECT_EQ(store.context().fetchAllTags()->size(), 0);
}

TEST(TagLibraryStats, CountsDisplayedNames)
{
    // Traced: "Design" and "design" give design 2, and "beta" in two prompts gives 2, as does
    // "Alpha" with "alpha". "ai" and "123" are not listed. The type is compared with case, so
    // "Screenshot" is no screenshot and "gamma" counts.
    const QList<PromptItem> prompts = {
        prompt("design", {"Design", "design", "ai", "123", "beta"}),
        prompt("code", {"Alpha", "beta"}),
        prompt("code", {"alpha"}),
        prompt("code", {"archived"}, true),
        prompt("image_video", {"shot"}, false, "screenshot"),
        prompt("code", {"gamma"}, false, "Screenshot"), // unknown type reads as text
    };
    const TagLibraryStats stats = TagLibraryStats::build(prompts, "en");
    // The later spelling is shown; every occurrence counts, also twice in one prompt.
    const QList<TagLibraryStats::Entry> expected = {
        {"alpha", 2}, {"beta", 2}, {"design", 2}, {"gamma", 1},
    };
    EXPECT_EQ(stats.entries, expected);
    EXPECT_EQ(stats.entries.first().id(), "alpha");

    // Equal counts: names compared ignoring case.
    const TagLibraryStats tie = TagLibraryStats::build({prompt("code", {"beta"}), prompt("code", {"Alpha"})}, "en");
    const QList<TagLibraryStats::Entry> ordered = {{"Alpha", 1}, {"beta", 1}};
    EXPECT_EQ(tie.entries, ordered);
}

TEST(TagLibraryContext, FromPromptsCountsOnlyCountedPrompts)
{
    // The first, second and last prompts count, which makes 3. "design" occurs in four prompts,
    // but the archived one and the screenshot drop out, leaving 2 uses and no "web" among its
    // categories.
    const QList<PromptItem> prompts = {
        prompt("design", {"Design", "design ", "AI", "ai"}),
        prompt("code", {"design"}),
        prompt("code", {"design"}, true),
        prompt("web", {"design"}, false, "screenshot"),
        prompt("web", {}),
    };
    const TagLibraryContext ctx = TagLibraryContext::fromPrompts(prompts, "en");
    EXPECT_EQ(ctx.promptCount(), 3);
    EXPECT_EQ(ctx.tagUsages().value("design"), 2);
    EXPECT_EQ(ctx.tagCategories().value("design"), QSet<QString>({"design", "code"}));
    EXPECT_FALSE(ctx.tagUsages().contains("ai"));
}
