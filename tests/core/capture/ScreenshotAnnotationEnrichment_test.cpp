/*
 * Tests how stored screenshot annotations gain translations, using a store in a temporary
 * directory and a fake translator. A test stores prompts, starts filled, enrichAnnotation or
 * backfillAnnotations, waits for the returned future with finish and reads the annotation back.
 * filled works on a value alone, the other two read and write prompts. With the translator
 * delayed, a test can delete or rewrite a prompt between the request and its answer, which is
 * where a stale write would show.
 */
#include "core/capture/ScreenshotAnnotationEnrichment.h"
#include "core/capture/ScreenshotAnnotationService.h"
#include "core/language/TagTranslationBridge.h"
#include "core/language/TranslationService.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "platform/fake/FakeTranslator.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

constexpr auto kInstalled = TranslationAvailability::Installed;
constexpr auto kUnsupported = TranslationAvailability::Unsupported;

// Members are built in declaration order, so each service finds the ones it is given already
// there. Destruction runs in reverse: enrichment goes before its services, and the container
// closes the store before dir removes the files.
class EnrichmentTest : public ::testing::Test {
protected:
    EnrichmentTest()
    {
        QString error;
        // ASSERT macros cannot be used in a constructor, so a failed open is reported with EXPECT
        // and its error text.
        container = AppModelContainer::open(dir.filePath("Kestrum/store.sqlite"), &error);
        EXPECT_TRUE(container) << error.toStdString();
        // As on Linux: nothing translates to or from Russian or German.
        for (const char* target : {"es", "fr", "it"})
            translator.setAvailability("en", target, kInstalled);
        for (const char* target : {"ru", "de"})
            translator.setAvailability("en", target, kUnsupported);
    }

    ModelContext& context() { return container->mainContext(); }

    // An annotation in English only, so the five languages ru, de, fr, es and it are missing.
    // Generation 3 is what the annotation service makes now, so the backfill translates this one
    // without rebuilding it first.
    static ScreenshotAnnotation englishAnnotation(const QString& title = "Build log",
                                                  const QString& summary = "A terminal with a build log.")
    {
        ScreenshotAnnotation a;
        a.titles.insert("en", title);
        a.summaries.insert("en", summary);
        a.sourceLanguage = "en";
        a.categoryKey = "code";
        a.sourceApp = "Terminal";
        // A fixed time lets two separate calls compare equal, which the test of the empty title
        // needs.
        a.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
        a.generation = 3;
        a.scene = ScreenshotSceneInfo{ScreenshotSceneKind::other, {}, {}, {}, {}, {}};
        return a;
    }

    // Passing nullopt stores a screenshot that has no annotation yet; other bytes are stored as
    // they are, even when they are not JSON. The returned id is what tests keep, since the prompt
    // itself may change or go away.
    QUuid storeScreenshot(std::optional<QByteArray> annotationData, const QString& ocr = "make: all done")
    {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = "Shot";
        p.category = "general";
        p.captureTypeRaw = "screenshot";
        p.createdAt = QDateTime::currentDateTimeUtc();
        p.ocrText = ocr;
        p.annotationData = std::move(annotationData);
        EXPECT_TRUE(context().insertPrompt(p)) << context().lastError().toStdString();
        return p.id;
    }

    // Fetches the prompt anew on each call, so the result shows what has been written by then. It
    // is nullopt when the prompt is gone or has no annotation.
    std::optional<ScreenshotAnnotation> storedAnnotation(const QUuid& id)
    {
        const std::optional<PromptItem> p = context().fetchPrompt(id);
        if (!p || !p->annotationData)
            return std::nullopt;
        return ScreenshotAnnotation::fromJson(*p->annotationData);
    }

    // Runs the event loop until the future is finished and gives false after 30 seconds, so
    // callers wrap it in ASSERT_TRUE before they read a result. The future may be passed by value
    // because copies of a QFuture share their state.
    template<typename T>
    static bool finish(QFuture<T> future, FakeTranslator* delayed = nullptr)
    {
        return QTest::qWaitFor(
            [&] {
                // Released on each poll, not just once: a request made after the first release,
                // such as the one for the next screenshot, would otherwise wait until the timeout.
                if (delayed)
                    delayed->releaseWaiting();
                return future.isFinished();
            },
            30000);
    }

    test::ScopedXdgDirs xdg;
    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> container;
    FakeTranslator translator;
    TagTranslationBridge bridge{translator};
    TranslationService translations{translator, bridge};
    // The language is fixed to English and the keywords to "kw", so a test can tell an annotation
    // made by this service from one it stored itself.
    ScreenshotAnnotationService annotations{[](const QString&) { return QStringLiteral("en"); },
                                            [](const PromptItem&) { return QStringList{"kw"}; }};
    ScreenshotAnnotationEnrichment enrichment{annotations, translations};
};

} // namespace

TEST_F(EnrichmentTest, FilledAddsLanguagesWhoseTitleAndSummaryBothTranslate)
{
    // The summary does not translate into French: French stays missing, title included.
    translator.setTranslation("en", "fr", "A terminal with a build log.", "");
    // Nothing is stored here: filled takes an annotation and hands back a completed one. The fake
    // answers with the target code before the text, as in "es:Build log".
    QFuture<ScreenshotAnnotation> future = enrichment.filled(englishAnnotation());
    ASSERT_TRUE(finish(future));
    const ScreenshotAnnotation result = future.result();
    EXPECT_EQ(result.titles.value("es"), "es:Build log");
    EXPECT_EQ(result.summaries.value("es"), "es:A terminal with a build log.");
    EXPECT_EQ(result.titles.value("it"), "it:Build log");
    EXPECT_FALSE(result.titles.contains("fr"));
    EXPECT_FALSE(result.summaries.contains("fr"));
    // Russian and German are missing because the pair is unsupported, French because one of its
    // two texts came back empty.
    EXPECT_EQ(result.missingLanguages(), (QStringList{"ru", "de", "fr"}));
    // French still counts although its summary has just failed: the number tells which languages
    // can be tried, not which succeeded.
    EXPECT_EQ(enrichment.translatableCount(englishAnnotation()), 3);
}

TEST_F(EnrichmentTest, EmptySourceTitleGetsNoTranslations)
{
    QFuture<ScreenshotAnnotation> future = enrichment.filled(englishAnnotation(""));
    ASSERT_TRUE(finish(future));
    // The annotation comes back unchanged, without an error and without half-filled languages.
    EXPECT_EQ(future.result(), englishAnnotation(""));
    EXPECT_EQ(enrichment.translatableCount(englishAnnotation("")), 0);
    // A summary over the translation limit is not counted either.
    EXPECT_EQ(enrichment.translatableCount(englishAnnotation("T", QString(201, 'x'))), 0);
}

TEST_F(EnrichmentTest, EnrichmentWritesTheNewLanguagesOfOnePrompt)
{
    const QUuid id = storeScreenshot(englishAnnotation().toJson());
    ASSERT_TRUE(finish(enrichment.enrichAnnotation(id, context())));
    const std::optional<ScreenshotAnnotation> stored = storedAnnotation(id);
    ASSERT_TRUE(stored.has_value());
    // Of the five missing languages the three installed ones were written, so only the unsupported
    // pair remains.
    EXPECT_EQ(stored->missingLanguages(), (QStringList{"ru", "de"}));
    EXPECT_EQ(stored->summaries.value("it"), "it:A terminal with a build log.");
}

TEST_F(EnrichmentTest, EnrichmentWithNothingToDoStartsNothing)
{
    ScreenshotAnnotation complete = englishAnnotation();
    for (const char* code : {"ru", "de", "fr", "es", "it"}) {
        complete.titles.insert(code, "t");
        complete.summaries.insert(code, "s");
    }
    const QUuid completeId = storeScreenshot(complete.toJson());
    // The future is checked at once, without running the event loop: with no language missing, or
    // with an unknown id, it must already be finished on return.
    EXPECT_TRUE(enrichment.enrichAnnotation(completeId, context()).isFinished());
    EXPECT_TRUE(enrichment.enrichAnnotation(QUuid::createUuid(), context()).isFinished());
    EXPECT_TRUE(translator.calls().isEmpty());
}

TEST_F(EnrichmentTest, ScreenshotDeletedWhileItsTranslationWaitsStaysDeleted)
{
    // The fake now holds its answers until releaseWaiting is called, which keeps the enrichment
    // between its read and its write.
    translator.setDelayed(true);
    const QUuid id = storeScreenshot(englishAnnotation().toJson());
    QFuture<void> future = enrichment.enrichAnnotation(id, context());
    // Once the translator has been asked, the prompt has been read. Deleting it earlier would only
    // test the case of an unknown id.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !translator.calls().isEmpty(); }, 10000));
    ASSERT_TRUE(context().deletePrompts({id}));

    // Created after the deletion, so that only writes made once the translation arrives are
    // counted.
    QSignalSpy writes(container.get(), &AppModelContainer::changed);
    ASSERT_TRUE(finish(future, &translator));
    EXPECT_FALSE(context().fetchPrompt(id).has_value());
    EXPECT_TRUE(context().fetchAllPrompts()->isEmpty());
    EXPECT_EQ(writes.count(), 0);
}

// The backfill holds ids only across its waits: the screenshot whose
// translation is pending is deleted, stays deleted, and the run goes on.
TEST_F(EnrichmentTest, BackfillSkipsAScreenshotDeletedWhileItsTranslationWaits)
{
    translator.setDelayed(true);
    const QUuid first = storeScreenshot(englishAnnotation("First shot").toJson());
    const QUuid second = storeScreenshot(englishAnnotation("Second shot").toJson());
    QFuture<void> future = enrichment.backfillAnnotations(context());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !translator.calls().isEmpty(); }, 10000));
    // The test does not assume which screenshot is visited first. Both have the same summary, so
    // the title in the first request tells them apart.
    const bool firstWaits = translator.calls().first().texts.join(' ').contains("First shot");
    const QUuid deleted = firstWaits ? first : second;
    const QUuid kept = firstWaits ? second : first;
    ASSERT_TRUE(context().deletePrompts({deleted}));

    ASSERT_TRUE(finish(future, &translator));
    EXPECT_FALSE(context().fetchPrompt(deleted).has_value());
    EXPECT_EQ(context().fetchAllPrompts()->size(), 1);
    const std::optional<ScreenshotAnnotation> other = storedAnnotation(kept);
    ASSERT_TRUE(other.has_value());
    EXPECT_TRUE(other->titles.contains("es")) << "the run went on after the deleted one";
}

TEST_F(EnrichmentTest, AnnotationRewrittenWhileWaitingIsNotOverwritten)
{
    translator.setDelayed(true);
    const QUuid id = storeScreenshot(englishAnnotation().toJson());
    QFuture<void> future = enrichment.enrichAnnotation(id, context());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !translator.calls().isEmpty(); }, 10000));

    PromptItem p = *context().fetchPrompt(id);
    // The translations on their way belong to the old title and summary. The stored bytes must
    // stay exactly these, so nothing may be merged into them either.
    const QByteArray rewritten = englishAnnotation("Renamed", "Another summary.").toJson();
    p.annotationData = rewritten;
    ASSERT_TRUE(context().updatePrompt(p));

    ASSERT_TRUE(finish(future, &translator));
    EXPECT_EQ(context().fetchPrompt(id)->annotationData, rewritten);
}

// Puts one prompt of each kind into a single run: without an annotation, with unreadable data,
// with an outdated generation, and one that is no screenshot.
TEST_F(EnrichmentTest, BackfillMakesRebuildsAndLeavesBrokenDataAlone)
{
    const QUuid missing = storeScreenshot(std::nullopt, "New message\nreply");
    const QUuid broken = storeScreenshot(QByteArray("{not json"));
    ScreenshotAnnotation old = englishAnnotation("Old title");
    // A generation below 3 is enough for a rebuild, even though no language is missing here. The
    // "old" texts show later whether the translations were replaced.
    old.generation = 1;
    for (const char* code : {"ru", "de", "fr", "es", "it"}) {
        old.titles.insert(code, "old");
        old.summaries.insert(code, "old");
    }
    const QUuid rebuilt = storeScreenshot(old.toJson(), "New message\nreply");
    // Text prompts are not visited.
    PromptItem text;
    text.id = QUuid::createUuid();
    text.createdAt = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(context().insertPrompt(text));

    ASSERT_TRUE(finish(enrichment.backfillAnnotations(context())));

    const std::optional<ScreenshotAnnotation> made = storedAnnotation(missing);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->generation, 3);
    EXPECT_EQ(made->keywords, QStringList{"kw"});
    EXPECT_EQ(made->missingLanguages(), (QStringList{"ru", "de"})); // and translated

    // Data that cannot be parsed is kept byte for byte, neither replaced by a new annotation nor
    // cleared.
    EXPECT_EQ(context().fetchPrompt(broken)->annotationData, QByteArray("{not json"));

    const std::optional<ScreenshotAnnotation> again = storedAnnotation(rebuilt);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->generation, 3);
    // The rebuild keeps the title of the source language and drops the translated ones. Spanish is
    // then made again from it, while Russian stays missing because its pair is unsupported.
    EXPECT_EQ(again->titles.value("en"), "Old title");
    EXPECT_EQ(again->titles.value("es"), "es:Old title"); // translated again
    EXPECT_FALSE(again->titles.contains("ru"));
    // The rebuild also changes the prompt itself, which was stored with the title "Shot".
    EXPECT_EQ(context().fetchPrompt(rebuilt)->title, "Old title");
    EXPECT_FALSE(context().fetchPrompt(text.id)->annotationData.has_value());
}

// The backfill reads and writes the prompts on a worker: while another
// connection holds the store's write lock the main thread goes on answering,
// and it hears only of the prompts written.
TEST_F(EnrichmentTest, BackfillVisitsPromptsOnAWorkerAndReportsTheIdsItWrote)
{
    const QUuid missing = storeScreenshot(std::nullopt, "New message\nreply");
    const QUuid complete = storeScreenshot(englishAnnotation().toJson());
    QSignalSpy changed(&enrichment, &ScreenshotAnnotationEnrichment::promptsChanged);
    QString error;
    std::unique_ptr<Database> other = AppModelContainer::openConnection(container->path(), &error);
    ASSERT_TRUE(other) << error.toStdString();
    // BEGIN IMMEDIATE takes SQLite's write lock at once, before any statement writes. Other
    // connections can still read, so the fetch below works while the backfill cannot write.
    ASSERT_TRUE(other->exec("BEGIN IMMEDIATE", &error)) << error.toStdString();

    QFuture<void> future = enrichment.backfillAnnotations(context());
    bool answered = false;
    // The timer can fire only while the main thread runs its event loop, so it shows that the
    // thread is not waiting for the lock.
    QTimer::singleShot(50, [&] { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 2000));
    EXPECT_FALSE(storedAnnotation(missing).has_value());
    EXPECT_TRUE(changed.isEmpty());

    ASSERT_TRUE(other->exec("ROLLBACK", &error)) << error.toStdString();
    ASSERT_TRUE(finish(future));
    ASSERT_EQ(changed.count(), 1);
    // Only the prompt whose annotation was made is named. The other one gains its translations as
    // well, as the last check shows, but is not in the list.
    EXPECT_EQ(changed.first().first().value<QList<QUuid>>(), QList<QUuid>{missing});
    const std::optional<ScreenshotAnnotation> made = storedAnnotation(missing);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->generation, 3);
    EXPECT_EQ(storedAnnotation(complete)->titles.value("es"), "es:Build log");
}

// Every change heard makes the windows read the whole library again: the
// backfill tells of what its batches wrote once per interval and at the end.
TEST_F(EnrichmentTest, BackfillTellsOfItsWritesOncePerIntervalAndAtTheEnd)
{
    // Two and a half batches, so the last one is only partly filled and the ids of an incomplete
    // batch are covered too.
    const int shots = ScreenshotAnnotationEnrichment::backfillBatchSize * 5 / 2; // three batches
    QSet<QUuid> stored;
    for (int i = 0; i < shots; ++i)
        stored.insert(storeScreenshot(std::nullopt, QStringLiteral("Message %1\nreply").arg(i)));
    // An interval of an hour cannot run out during the test, which leaves the single signal at the
    // end. With an interval of zero each of the three batches is told by itself.
    const struct {
        std::chrono::milliseconds interval;
        int told;
    } cases[] = {{std::chrono::hours(1), 1}, {std::chrono::milliseconds(0), 3}};
    for (const auto& c : cases) {
        // Annotations taken away again, so that every prompt is written.
        ASSERT_TRUE(context().database().exec("UPDATE prompt_item SET annotation_data = NULL"));
        enrichment.setAnnounceInterval(c.interval);
        QSignalSpy changed(&enrichment, &ScreenshotAnnotationEnrichment::promptsChanged);
        ASSERT_TRUE(finish(enrichment.backfillAnnotations(context())));
        EXPECT_EQ(changed.count(), c.told) << c.interval.count();
        // Collected over all signals and compared with everything stored: ids held back during an
        // interval must be in a later signal, not lost.
        QSet<QUuid> told;
        for (const QList<QVariant>& signal : std::as_const(changed)) {
            for (const QUuid& id : signal.first().value<QList<QUuid>>())
                told.insert(id);
        }
        EXPECT_EQ(told, stored);
    }
}

TEST_F(EnrichmentTest, BackfillOfCompleteAnnotationsWritesNothing)
{
    ScreenshotAnnotation complete = englishAnnotation();
    for (const char* code : {"ru", "de", "fr", "es", "it"}) {
        complete.titles.insert(code, "t");
        complete.summaries.insert(code, "s");
    }
    storeScreenshot(complete.toJson());
    storeScreenshot(complete.toJson());
    // Created after both screenshots are stored, so their own inserts are not counted. The
    // annotations are of generation 3 and complete, which leaves neither a rebuild nor a
    // translation to do.
    QSignalSpy writes(container.get(), &AppModelContainer::changed);
    ASSERT_TRUE(finish(enrichment.backfillAnnotations(context())));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_TRUE(translator.calls().isEmpty());
}

TEST_F(EnrichmentTest, BudgetCountsOnlyLanguagesThatCanBeTranslated)
{
    struct Case {
        bool russianAndGermanTranslate;
        int expectedTranslated;
    };
    // 400 / 5 = 80 when every language translates; 400 / 3 rounds up to 134
    // when two never can, instead of spending the budget on them.
    for (const Case c : {Case{true, 80}, Case{false, 134}}) {
        // Empties the store of the prompts of the previous case, which would otherwise be fetched
        // again and mix with the new ones.
        context().deletePrompts([&] {
            QList<QUuid> ids;
            const QList<PromptItem> all = context().fetchAllPrompts().value_or(QList<PromptItem>());
            for (const PromptItem& p : all)
                ids << p.id;
            return ids;
        }());
        FakeTranslator fresh; // a service without cached answers or failed pairs
        for (const char* target : {"es", "fr", "it"})
            fresh.setAvailability("en", target, kInstalled);
        for (const char* target : {"ru", "de"})
            fresh.setAvailability("en", target, c.russianAndGermanTranslate ? kInstalled : kUnsupported);
        TagTranslationBridge freshBridge(fresh);
        TranslationService freshTranslations(fresh, freshBridge);
        ScreenshotAnnotationEnrichment run(annotations, freshTranslations);

        QList<QUuid> ids;
        // 150 is more than both 80 and 134, so the budget runs out before the prompts do in either
        // case.
        for (int i = 0; i < 150; ++i) {
            // The titles differ, so no prompt can be served with the translated title of another.
            ScreenshotAnnotation a = englishAnnotation(QStringLiteral("Title %1").arg(i), QStringLiteral("Summary %1").arg(i));
            a.generation = 2; // rebuilt, then translated
            ids << storeScreenshot(a.toJson(), QString());
        }
        ASSERT_TRUE(finish(run.backfillAnnotations(context())));

        int translated = 0;
        for (const QUuid& id : ids) {
            const std::optional<ScreenshotAnnotation> a = storedAnnotation(id);
            ASSERT_TRUE(a.has_value());
            // The budget limits translations only: the prompts beyond it are rebuilt to generation
            // 3 as well.
            EXPECT_EQ(a->generation, 3);
            // Spanish is installed in both cases, so its title marks a prompt that was translated.
            if (a->titles.contains("es"))
                ++translated;
        }
        // With three languages, 133 prompts use 399 of the 400. The one left over still lets a
        // 134th prompt start.
        EXPECT_EQ(translated, c.expectedTranslated) << c.russianAndGermanTranslate;
        // Fetch order decides: the first ones are the translated ones.
        EXPECT_TRUE(storedAnnotation(ids.first())->titles.contains("es"));
        EXPECT_FALSE(storedAnnotation(ids.last())->titles.contains("es"));
    }
}
