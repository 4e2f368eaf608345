/*
 * Checks how missing tag translations are filled in, from choosing the languages to ask for up to
 * writing the records and announcing the change. Tests store tags through the main context, start
 * a run, and spin the event loop until it reports its end; a fake translator gives the answers,
 * logs the calls and can hold them back. Holding a call lets a test rename or delete a tag, or
 * close the store, while the run is under way. Later tests bound the rows read, the calls made and
 * the change signals sent for large stores.
 */
#include "../tags/FakeTagTranslator.h"
#include "MigrationFixture.h"
#include "core/migrations/TagTranslationEnrichment.h"
#include "core/store/Database.h"
#include "core/store/Statement.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace kestrum;

namespace {

class Enrichment : public test::MigrationFixture {
protected:
    // The base class builds its engine without a translator, so the engine is replaced here by one
    // that has it. The service is then built again, because the base one was made from the
    // replaced engine.
    void SetUp() override
    {
        MigrationFixture::SetUp();
        engine = std::make_unique<SmartTagEngine>(SmartTagEngine::Backends{recognizer, tagger, translator});
        service = std::make_unique<DataMigrationService>(*engine, *files);
    }

    // Stores the tags on one prompt.
    void store(const QList<TagEntity>& tags)
    {
        PromptItem p = prompt();
        p.tagsRelation = tags;
        ASSERT_TRUE(context().insertPrompt(p));
    }

    // Reads the records from the store again on each call, so a test compares saved values and not
    // its own copy. An empty result means that the record is gone.
    std::optional<TagEntity> fetch(const QUuid& id)
    {
        const auto tags = context().fetchAllTags();
        for (const TagEntity& t : *tags) {
            if (t.id == id)
                return t;
        }
        return std::nullopt;
    }

    // Returns false when the callback has not come within ten seconds. The wait keeps the event
    // loop turning, so replies queued to this thread are delivered meanwhile.
    bool run()
    {
        bool done = false;
        service->enrichTagTranslationsWithAI(*container, [&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

    // Shared with the engine, so a test can still set answers, hold calls and read the call log
    // after the engine is built.
    std::shared_ptr<test::FakeTagTranslator> translator = std::make_shared<test::FakeTagTranslator>();
};

} // namespace

TEST_F(Enrichment, MissingLanguages)
{
    // Expected languages follow the order ru, en, de, fr, es, it. For "garden", en equals the name
    // and fr is empty, so both count as missing, while "Garten" stands. For the Cyrillic name, the
    // Latin "cat" counts as missing but the German value in Cyrillic letters does not. The last
    // tag has six values that differ from its name, so nothing is missing.
    const struct { TagEntity tag; QStringList expected; } cases[] = {
        {tag("garden", {{"en", "garden"}, {"de", "Garten"}, {"fr", ""}}), {"ru", "en", "fr", "es", "it"}},
        {tag(QString::fromUtf8("кошка"), {{"ru", QString::fromUtf8("кошка")}, {"en", "cat"}, {"de", QString::fromUtf8("Катце")}}),
         {"ru", "en", "fr", "es", "it"}},
        {tag("x", {{"ru", "a"}, {"en", "b"}, {"de", "c"}, {"fr", "d"}, {"es", "e"}, {"it", "f"}}), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagTranslationEnrichment::missingLanguages(c.tag), c.expected) << c.tag.canonical.toStdString();
}

TEST_F(Enrichment, FillsTheLanguagesATagLacks)
{
    // The fake now answers each request with the name, a hyphen and the target language, as in
    // "gardening-fr".
    translator->answerEverything(true);
    const TagEntity dictionary = tag(QString::fromUtf8("дизайн"), {{"ru", QString::fromUtf8("дизайн")}});
    const TagEntity russian = tag(QString::fromUtf8("кошка"), {{"ru", QString::fromUtf8("кошка")}});
    // The French value repeats the name, so it is treated as not translated and gets replaced; the
    // German one differs and must survive.
    const TagEntity english = tag("gardening", {{"en", "gardening"}, {"de", "Gartenarbeit"}, {"fr", "gardening"}});
    store({dictionary, russian, english});

    ASSERT_TRUE(run());
    // The dictionary tag is never sent to the translator.
    for (const QString& call : translator->calls())
        EXPECT_FALSE(call.startsWith(QString::fromUtf8("дизайн|"))) << call.toStdString();
    // Five answers for the Russian tag; its own language keeps its value.
    const TagEntity ru = *fetch(russian.id);
    // This value equals the name, which missingLanguages counts as missing, yet a run does not
    // overwrite a tag's own language.
    EXPECT_EQ(ru.translations().value("ru"), QString::fromUtf8("кошка"));
    for (const char* l : {"en", "de", "fr", "es", "it"})
        EXPECT_EQ(ru.translations().value(l), QString::fromUtf8("кошка-") + l) << l;
    // The English tag keeps its German form; empty or self-equal ones are filled.
    const TagEntity en = *fetch(english.id);
    EXPECT_EQ(en.translations().value("de"), "Gartenarbeit");
    EXPECT_EQ(en.translations().value("fr"), "gardening-fr");
    EXPECT_EQ(en.translations().value("ru"), "gardening-ru");
    EXPECT_EQ(en.translations().value("en"), "gardening");
    // Comparing the serialized data shows that no language was added or changed, although this tag
    // has only a Russian value.
    EXPECT_EQ(fetch(dictionary.id)->translationsData(), dictionary.translationsData());
}

TEST_F(Enrichment, CyrillicTagWithLatinEnglishIsAskedAgain)
{
    // All six languages have a value, so only the rule on scripts can cause a request: a Cyrillic
    // name whose translation is purely Latin is asked again.
    const TagEntity t = tag(QString::fromUtf8("котик"), {{"ru", QString::fromUtf8("котик")}, {"en", "kitty"},
                                                          {"de", QString::fromUtf8("Кätzchen")}, {"fr", "chaton"},
                                                          {"es", "gatito"}, {"it", "gattino"}});
    store({t});
    translator->setAnswer(QString::fromUtf8("котик"), "ru", "en", "kitten");
    translator->setAnswer(QString::fromUtf8("котик"), "ru", "fr", "chaton");
    ASSERT_TRUE(run());
    const TagEntity after = *fetch(t.id);
    // The change from "kitty" to "kitten" shows that a value already stored was replaced by the
    // new answer.
    EXPECT_EQ(after.translations().value("en"), "kitten");
    EXPECT_EQ(after.translations().value("fr"), "chaton");
    EXPECT_EQ(after.translations().value("de"), QString::fromUtf8("Кätzchen")); // holds a Cyrillic letter: kept
}

TEST_F(Enrichment, NothingTranslatedNothingSaved)
{
    const TagEntity t = tag("gardening", {{"en", "gardening"}});
    store({t});
    // Created after the tag is stored, so the insert is not counted among the commits.
    QSignalSpy commits(container.get(), &AppModelContainer::changed);
    ASSERT_TRUE(run());
    // Russian, German, French, Spanish and Italian are asked for; English is the tag's own
    // language. The fake has no answers here, so the run has nothing to write and must not
    // announce a change.
    EXPECT_EQ(translator->calls().size(), 5);
    EXPECT_EQ(commits.count(), 0);
    EXPECT_EQ(fetch(t.id)->translationsData(), t.translationsData());
}

TEST_F(Enrichment, RenameDuringAPendingTranslationStands)
{
    translator->answerEverything(true);
    translator->holdCalls(true);
    const TagEntity t = tag("gardening", {{"en", "gardening"}});
    store({t});
    bool done = false;
    service->enrichTagTranslationsWithAI(*container, [&] { done = true; });
    // Waiting for the held call makes sure the run has already taken up the tag under its old
    // name. Without it, the rename could come first and the test would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return translator->waiting() == 1; }, 5000));

    // The copy keeps the record's id, so the update changes the same record that the run is
    // working on.
    TagEntity renamed = *fetch(t.id);
    renamed.canonical = "horticulture";
    renamed.setTranslations({{"en", "horticulture"}, {"de", "Gartenbau"}});
    ASSERT_TRUE(context().updateTag(renamed));

    // One release for each of the five target languages of "gardening".
    translator->release(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    const TagEntity after = *fetch(t.id);
    EXPECT_EQ(after.canonical, "horticulture");
    // The renamed tag still lacks several languages, so equal data shows that answers to the old
    // name were not merged into it.
    EXPECT_EQ(after.translationsData(), renamed.translationsData());
}

TEST_F(Enrichment, DeleteDuringAPendingTranslationIsNotUndone)
{
    translator->answerEverything(true);
    translator->holdCalls(true);
    const TagEntity first = tag("gardening", {{"en", "gardening"}});
    const TagEntity second = tag("pruning", {{"en", "pruning"}});
    store({first, second});
    bool done = false;
    service->enrichTagTranslationsWithAI(*container, [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return translator->waiting() == 1; }, 5000));

    ASSERT_TRUE(context().deleteTags({first.id}));
    // Enough for both names, with five target languages each, whether or not the deleted tag's
    // calls are still made.
    translator->release(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_FALSE(fetch(first.id).has_value());
    EXPECT_EQ(fetch(second.id)->translations().value("de"), "pruning-de"); // the run went on
    // Writing the remaining tag must not put the deleted record back into the store.
    EXPECT_EQ(context().fetchAllTags()->size(), 1);
}

TEST_F(Enrichment, StoreClosedDuringAPendingTranslation)
{
    translator->answerEverything(true);
    translator->holdCalls(true);
    store({tag("gardening", {{"en", "gardening"}})});
    bool done = false;
    service->enrichTagTranslationsWithAI(*container, [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return translator->waiting() == 1; }, 5000));
    // Destroys the container while a translation is still held, so the answer comes back to a run
    // whose store is gone.
    container.reset();
    translator->release(5);
    // Every translation has returned; then any reply already posted is delivered.
    engine->waitForDone();
    bool flushed = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { flushed = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return flushed; }, 5000));
    // A run cut off by the closing of its store ends without calling back.
    EXPECT_FALSE(done);
}

// Each record is read in a batch and read once more when its batch is
// written: the reads grow with the number of tags, never with its square.
TEST_F(Enrichment, AThousandTagsAreReadInBatchesNotOncePerTag)
{
    translator->answerEverything(true);
    constexpr int prompts = 200;
    constexpr int tagsPerPrompt = 5;
    ASSERT_TRUE(context().transaction([&] {
        for (int i = 0; i < prompts; ++i) {
            PromptItem p = prompt();
            for (int j = 0; j < tagsPerPrompt; ++j) {
                // Each name is different, such as "qzword12x3" for tag 3 of prompt 12. Repeated
                // names would be asked only once and would make the run smaller than intended.
                const QString name = QStringLiteral("qzword%1x%2").arg(i).arg(j);
                p.tagsRelation.append(tag(name, {{"en", name}}));
            }
            if (!context().insertPrompt(p))
                return false;
        }
        return true;
    }));
    constexpr int tags = prompts * tagsPerPrompt;

    // The counter also holds the reads made before this point, so only the difference across the
    // run is used.
    const quint64 before = Statement::rowsRead();
    bool done = false;
    service->enrichTagTranslationsWithAI(*container, [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 120000));
    const quint64 read = Statement::rowsRead() - before;
    // With 1000 tags the limit is 4000 rows. Two reads of each record stay well below it, while
    // reading all records for each tag would come to 1,000,000.
    EXPECT_LT(read, quint64(4 * tags)) << "one read of all records per tag would be " << tags * tags;

    const auto all = context().fetchAllTags();
    ASSERT_EQ(all->size(), tags);
    for (const TagEntity& t : *all)
        EXPECT_EQ(t.translations().value("de"), t.canonical + "-de") << t.canonical.toStdString();
}

// A name is on one record per prompt: the translator is asked once per name,
// every record of it is filled, and the records go to the store together
// (each batch written makes the windows read the library again).
TEST_F(Enrichment, ANameOnManyPromptsIsAskedOnceAndWrittenInOneBatch)
{
    translator->answerEverything(true);
    constexpr int prompts = 300;
    ASSERT_TRUE(context().transaction([&] {
        for (int i = 0; i < prompts; ++i) {
            PromptItem p = prompt();
            // Both names repeat on each prompt, which gives 600 records but only two names to
            // translate.
            p.tagsRelation = {tag("gardening", {{"en", "gardening"}}), tag("pottery", {{"en", "pottery"}})};
            if (!context().insertPrompt(p))
                return false;
        }
        return true;
    }));
    QSignalSpy commits(container.get(), &AppModelContainer::changed);
    ASSERT_TRUE(run());

    // Five target languages for each of the two names.
    EXPECT_EQ(translator->calls().size(), 2 * 5) << translator->calls().join(u',').toStdString();
    // One signal covers all 600 records.
    EXPECT_EQ(commits.count(), 1);
    const auto all = context().fetchAllTags();
    ASSERT_EQ(all->size(), 2 * prompts);
    for (const TagEntity& t : *all) {
        // English is left out because it is the tags' own language and keeps the plain name.
        for (const char* l : {"ru", "de", "fr", "es", "it"})
            EXPECT_EQ(t.translations().value(l), t.canonical + "-" + l) << t.canonical.toStdString() << " " << l;
    }
}

// Each change announced makes the windows read the whole library again:
// batches written within the interval are announced once, and the end of
// the run announces what is left.
TEST_F(Enrichment, BatchesAreAnnouncedOncePerIntervalAndAtTheEnd)
{
    translator->answerEverything(true);
    // Two and a half times the batch size, so the last batch is only partly full: a size of 100
    // would give 250 records, written as 100, 100 and 50.
    constexpr int prompts = TagTranslationEnrichment::batchSize * 5 / 2; // three batches
    ASSERT_TRUE(context().transaction([&] {
        for (int i = 0; i < prompts; ++i) {
            PromptItem p = prompt();
            p.tagsRelation = {tag("gardening", {{"en", "gardening"}})};
            if (!context().insertPrompt(p))
                return false;
        }
        return true;
    }));
    // Within an hour no announcement falls due before the run ends, so the three batches share the
    // final one. With a zero interval each batch is announced at once, and the end adds no fourth
    // signal.
    const struct {
        std::chrono::milliseconds interval;
        int announced;
    } cases[] = {{std::chrono::hours(1), 1}, {std::chrono::milliseconds(0), 3}};
    for (const auto& c : cases) {
        // Translations taken away again, so that every record is written.
        ASSERT_TRUE(context().database().exec(
            "UPDATE tag_entity SET translations_data = '{\"en\":\"gardening\"}'"));
        // The class is used directly here because the interval is set on the run itself, before it
        // starts.
        TagTranslationEnrichment run(*container, *engine);
        run.setAnnounceInterval(c.interval);
        // Connected after the reset of the records and before the start, so the count covers this
        // run alone.
        QSignalSpy commits(container.get(), &AppModelContainer::changed);
        QSignalSpy finished(&run, &TagTranslationEnrichment::finished);
        run.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 60000));
        EXPECT_EQ(commits.count(), c.announced) << c.interval.count();
        const auto all = context().fetchAllTags();
        ASSERT_TRUE(all && all->size() == prompts);
        for (const TagEntity& t : *all)
            ASSERT_EQ(t.translations().value("it"), "gardening-it");
    }
}
