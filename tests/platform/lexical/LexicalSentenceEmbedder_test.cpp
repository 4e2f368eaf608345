/*
 * Checks the sentence embedder against a small set of lexical data made for each test. An embedder
 * compiles the sources of a language into a lexicon file in the cache folder, and later embedders
 * on the same root read that file unless it is stale or damaged. Most tests therefore make one
 * embedder to write the file and another to meet it in some state, then compare vectors exactly or
 * by cosine. The others cover odd input, background builds, word weights, releases from memory and
 * a build that is told to quit.
 */
#include "LexicalTestSupport.h"

#include "platform/lexical/LexicalSentenceEmbedder.h"
#include "platform/lexical/LexiconBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>
#include <QRandomGenerator>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using kestrum::test::cosineOf;
using kestrum::test::isUnitAndFinite;
using kestrum::test::MiniLexicalRoot;
using namespace kestrum::lexical;

namespace {

// Embedders made from the same root share its cache folder, which is how one test can hand a
// compiled file to the next embedder. Options not set here keep their defaults.
LexicalEmbedderOptions optionsFor(const MiniLexicalRoot& root)
{
    LexicalEmbedderOptions o;
    o.systemRoot = root.root();
    o.cacheDirectory = root.cache();
    return o;
}

// The name has to match the one the embedder writes for English, as tests damage this file and
// look for it among the mapped ones.
QString lexiconFile(const MiniLexicalRoot& root)
{
    return QDir(root.cache()).filePath("lexicon-en.bin");
}

} // namespace

TEST(LexicalSentenceEmbedder, AvailabilityFollowsTheInstalledData)
{
    MiniLexicalRoot root;
    LexicalSentenceEmbedder embedder(optionsFor(root));
    EXPECT_TRUE(embedder.hasLanguage("en"));
    // Russian has Snowball but no thesaurus below this root.
    EXPECT_FALSE(embedder.hasLanguage("ru"));
    EXPECT_FALSE(embedder.hasLanguage("zh-Hans"));
    EXPECT_FALSE(embedder.hasLanguage(""));
    EXPECT_FALSE(embedder.vector("car", "ru").has_value());

    // The same embedder said yes a moment ago, so the answer must come from the disk and not from
    // memory.
    ASSERT_TRUE(QFile::remove(root.thesaurusPath()));
    EXPECT_FALSE(embedder.hasLanguage("en"));
}

TEST(LexicalSentenceEmbedder, SynonymsOfTheThesaurusAreCloserThanUnrelatedWords)
{
    MiniLexicalRoot root;
    LexicalSentenceEmbedder embedder(optionsFor(root));
    const auto car = embedder.vector("car", "en");
    ASSERT_TRUE(car.has_value());
    EXPECT_GT(cosineOf(car, embedder.vector("automobile", "en")), cosineOf(car, embedder.vector("cloud", "en")));
    EXPECT_GT(cosineOf(embedder.vector("doctor", "en"), embedder.vector("physician", "en")),
              cosineOf(embedder.vector("doctor", "en"), embedder.vector("banana", "en")));
    // An antonym group is not a meaning group of the word.
    EXPECT_LT(cosineOf(embedder.vector("happy", "en"), embedder.vector("sad", "en")),
              cosineOf(embedder.vector("happy", "en"), embedder.vector("glad", "en")));
    // Inflected forms reach their lemma.
    EXPECT_NEAR(cosineOf(embedder.vector("cars", "en"), car), 1.0, 1e-9);
}

TEST(LexicalSentenceEmbedder, VectorsAreDeterministicAcrossCallsAndInstances)
{
    MiniLexicalRoot root;
    const QString text = "The doctor parked his car next to a banana stand on a cloudy day.";
    std::optional<kestrum::SentenceVector> first;
    {
        LexicalSentenceEmbedder built(optionsFor(root));
        first = built.vector(text, "en");
        ASSERT_TRUE(first.has_value());
        // Vectors are compared for equality, not closeness: the same text must give the same
        // numbers to the last bit.
        EXPECT_EQ(built.vector(text, "en"), first);
    }
    LexicalSentenceEmbedder loaded(optionsFor(root)); // maps the file the first one wrote
    EXPECT_EQ(loaded.vector(text, "en"), first);
    EXPECT_TRUE(isUnitAndFinite(*first));
    EXPECT_EQ(first->size(), static_cast<qsizetype>(LexicalWeights{}.dimension));
}

TEST(LexicalSentenceEmbedder, LexiconIsRebuiltWhenASourceChanges)
{
    MiniLexicalRoot root;
    double before = 0;
    {
        LexicalSentenceEmbedder e(optionsFor(root));
        before = cosineOf(e.vector("zebra", "en"), e.vector("okapi", "en"));
    }
    // The second embedder must find an old file here, or the test would only show a first build.
    ASSERT_TRUE(QFile::exists(lexiconFile(root)));
    // The added entry says that "zebra" has one meaning, a noun with the synonyms "okapi" and
    // "quagga". Before it, nothing in the thesaurus tied the two animals together.
    root.writeThesaurus(QByteArray(MiniLexicalRoot::thesaurus) + "zebra|1\n(noun)|okapi|quagga\n");
    LexicalSentenceEmbedder after(optionsFor(root));
    const double now = cosineOf(after.vector("zebra", "en"), after.vector("okapi", "en"));
    // The margin of 0.2 keeps a small shift from passing as the new synonym.
    EXPECT_GT(now, before + 0.2);
}

// Three kinds of damage: eight bytes overwritten in the middle, the file cut to a third, and other
// content altogether. The first leaves the length as it was, so the size alone cannot give it
// away. Each time the vector must equal the one from before the damage.
TEST(LexicalSentenceEmbedder, DamagedLexiconFileIsRebuilt)
{
    MiniLexicalRoot root;
    std::optional<kestrum::SentenceVector> good;
    {
        LexicalSentenceEmbedder e(optionsFor(root));
        good = e.vector("doctor in a car", "en");
        ASSERT_TRUE(good.has_value());
    }
    const QString path = lexiconFile(root);
    for (const auto& damage : {std::function<void(QFile&)>([](QFile& f) {
                                   f.open(QIODevice::ReadWrite);
                                   f.seek(f.size() / 2);
                                   f.write("\xff\xff\xff\xff\x00\x01\x02\x03", 8);
                               }),
                               std::function<void(QFile&)>([](QFile& f) { f.resize(f.size() / 3); }),
                               std::function<void(QFile&)>([](QFile& f) {
                                   f.open(QIODevice::WriteOnly | QIODevice::Truncate);
                                   f.write("not a lexicon");
                               })}) {
        QFile f(path);
        damage(f);
        // Closing writes out what is still buffered, so the embedder meets the damage on disk.
        f.close();
        LexicalSentenceEmbedder e(optionsFor(root));
        EXPECT_EQ(e.vector("doctor in a car", "en"), good);
    }
}

TEST(LexicalSentenceEmbedder, BadInputGivesNoVectorOrASaneOne)
{
    MiniLexicalRoot root;
    LexicalSentenceEmbedder e(optionsFor(root));
    EXPECT_FALSE(e.vector("", "en").has_value());
    EXPECT_FALSE(e.vector("  \n\t ", "en").has_value());
    // Digits and punctuation hold no word, so there is nothing to embed.
    EXPECT_FALSE(e.vector("!!! ... 1234 5678 ???", "en").has_value());
    EXPECT_FALSE(e.vector("car", "xx").has_value());

    QString big;
    // Each pass adds 49 characters, so the text ends at 21400 copies, or 1048600 characters.
    while (big.size() < 1024 * 1024)
        big += "The doctor drove an automobile through the haze. ";
    const auto bigVector = e.vector(big, "en");
    ASSERT_TRUE(bigVector.has_value());
    EXPECT_TRUE(isUnitAndFinite(*bigVector));

    QByteArray bytes(64 * 1024, '\0');
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator rng(42);
    for (char& b : bytes)
        b = static_cast<char>(rng.bounded(256));
    // The same bytes make two different texts: as UTF-8 the invalid sequences turn into
    // replacement characters, while Latin-1 gives one character for each byte.
    for (const QString& garbage : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        const auto v = e.vector(garbage, "en");
        // Noise may hold something that looks like a word, so both outcomes are allowed, but a
        // vector must have length one and no infinite or undefined numbers.
        if (v) {
            EXPECT_TRUE(isUnitAndFinite(*v));
        }
    }

    const auto mixed = e.vector("car машина 汽车 سيارة automobile", "en");
    ASSERT_TRUE(mixed.has_value());
    EXPECT_TRUE(isUnitAndFinite(*mixed));
    // The words in other scripts must not drown the two known ones.
    EXPECT_GT(cosineOf(mixed, e.vector("car", "en")), 0.42);
}

TEST(LexicalSentenceEmbedder, TextTheLexiconDoesNotKnowStaysUnlikeKnownText)
{
    MiniLexicalRoot root;
    LexicalSentenceEmbedder e(optionsFor(root));
    // The category inference embeds every text with every language: a text
    // in another language must not pass its 0.36 threshold by accident.
    const auto foreign = e.vector("врач поставил машину возле облака", "en");
    // Unknown words still give a vector; the point is that it lies far from known text.
    ASSERT_TRUE(foreign.has_value());
    EXPECT_LT(cosineOf(foreign, e.vector("doctor car cloud", "en")), 0.36);
    EXPECT_LT(cosineOf(e.vector("banana", "en"), e.vector("doctor", "en")), 0.36);
}

TEST(LexicalSentenceEmbedder, BuildsInTheBackgroundWithoutBlockingTheCaller)
{
    MiniLexicalRoot root;
    {
        // The builder lives until the file has appeared, then goes, so the next embedder starts
        // with a finished lexicon.
        LexicalSentenceEmbedder builder(optionsFor(root));
        const QString file = QDir(builder.cacheDirectory()).filePath(QStringLiteral("lexicon-en.bin"));
        // Making an embedder must not build anything by itself.
        ASSERT_FALSE(QFileInfo::exists(file));
        builder.buildInBackground();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 30000));
    }
    LexicalSentenceEmbedder e(optionsFor(root));
    e.buildInBackground();
    // Whether the background build is done or not, a caller gets the same answer.
    const auto v = e.vector("doctor", "en");
    ASSERT_TRUE(v.has_value());
    LexicalSentenceEmbedder direct(optionsFor(root));
    EXPECT_EQ(direct.vector("doctor", "en"), v);
}

TEST(LexicalSentenceEmbedder, PreparingWhileTheLexiconIsMissingOrStaleAndTheAskingStartsTheBuild)
{
    MiniLexicalRoot root;
    LexicalSentenceEmbedder e(optionsFor(root));
    // Nothing to build: a vector answers at once (with nothing).
    EXPECT_FALSE(e.isPreparing("ru"));
    EXPECT_FALSE(e.isPreparing("zh-Hans"));
    EXPECT_FALSE(e.isPreparing(""));
    // No compiled file yet: asking starts the build, nobody calls vector().
    ASSERT_FALSE(QFileInfo::exists(lexiconFile(root)));
    // This first question both reports the missing file and starts the build, so a caller that
    // only polls will see it end.
    EXPECT_TRUE(e.isPreparing("en"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !e.isPreparing("en"); }, 60000));
    EXPECT_TRUE(QFileInfo::exists(lexiconFile(root)));
    // A second embedder on the same root must agree with the one whose build was started by
    // asking.
    LexicalSentenceEmbedder direct(optionsFor(root));
    const auto v = e.vector("doctor", "en");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(direct.vector("doctor", "en"), v);
    EXPECT_FALSE(e.isPreparing("en"));
    // Taken with the first thesaurus, as the measure for the changed one below.
    const double before = cosineOf(e.vector("zebra", "en"), e.vector("okapi", "en"));

    // A changed source makes the file stale until it is built again.
    root.writeThesaurus(QByteArray(MiniLexicalRoot::thesaurus) + "zebra|1\n(noun)|okapi|quagga\n");
    // A new embedder is used because the first has already worked with the old lexicon.
    LexicalSentenceEmbedder later(optionsFor(root));
    EXPECT_TRUE(later.isPreparing("en"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !later.isPreparing("en"); }, 60000));
    EXPECT_GT(cosineOf(later.vector("zebra", "en"), later.vector("okapi", "en")), before + 0.2);
}

TEST(LexicalSentenceEmbedder, ABuildThatCannotBeWrittenEndsThePreparing)
{
    MiniLexicalRoot root;
    LexicalEmbedderOptions o = optionsFor(root);
    // The cache folder's place is taken by a file: no lexicon can be written.
    QFile blocker(root.cache());
    // Opening for writing creates an ordinary file at this path, so the cache folder cannot be
    // made there.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LexicalSentenceEmbedder e(o);
    EXPECT_TRUE(e.isPreparing("en"));
    // A failed build has to end the preparing as well; otherwise a caller that waits for it would
    // wait forever.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !e.isPreparing("en"); }, 60000));
    EXPECT_FALSE(e.vector("doctor", "en").has_value());
}

TEST(LexicalSentenceEmbedder, WordsListedUnderManyMeaningsWeighLessInASentence)
{
    MiniLexicalRoot root;
    // "stuff" is a synonym in sixty groups, "cloud" in one: the general word
    // should pull a sentence away from its topic less than the specific one.
    QByteArray thesaurus = MiniLexicalRoot::thesaurus;
    // The first pass adds "w0word" with the synonyms "stuff" and "x0term". After sixty passes
    // "stuff" stands in sixty groups, but each of the other new words in only one.
    for (int i = 0; i < 60; ++i)
        thesaurus += QByteArray("w") + QByteArray::number(i) + "word|1\n(noun)|stuff|x" + QByteArray::number(i)
            + "term\n";
    root.writeThesaurus(thesaurus);
    LexicalSentenceEmbedder embedder(optionsFor(root));
    const auto banana = embedder.vector("banana", "en");
    ASSERT_TRUE(banana.has_value());
    const double withGeneral = cosineOf(banana, embedder.vector("stuff banana", "en"));
    const double withSpecific = cosineOf(banana, embedder.vector("cloud banana", "en"));
    // A higher cosine means that the added word moved the sentence less away from "banana".
    EXPECT_GT(withGeneral, withSpecific + 0.05);
    // The inflected form, reached through its stem, keeps the lower weight.
    EXPECT_NEAR(cosineOf(banana, embedder.vector("stuffs banana", "en")), withGeneral, 1e-6);
}

namespace {

// Linux lists the mapped files of the process in this file. If it cannot be read the answer is
// false, the same as for an unmapped file, so the idle test first expects true while the lexicon
// is loaded.
bool isMapped(const QString& path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(path));
}

} // namespace

// Unused for the idle time, the lexicon and the dictionary leave memory (the
// file is no longer mapped); the next texts load them again and get the
// vectors they got before.
TEST(LexicalSentenceEmbedder, IdleLanguagesAreReleasedAndGiveTheSameVectorsAfterwards)
{
    MiniLexicalRoot root;
    LexicalEmbedderOptions o = optionsFor(root);
    o.idleRelease = std::chrono::milliseconds(50);
    LexicalSentenceEmbedder embedder(o);
    // The texts cover a full sentence, a short phrase, a single word and words the lexicon may
    // lack. The results are kept as optionals, so a text without a vector must stay without one.
    const QStringList texts = {"The doctor parked his cars next to a banana stand on a cloudy day.",
                               "happy children", "automobile", "zzz unknown words only"};
    QList<std::optional<kestrum::SentenceVector>> before;
    for (const QString& text : texts)
        before.append(embedder.vector(text, "en"));
    ASSERT_TRUE(before.first().has_value());
    EXPECT_TRUE(isMapped(lexiconFile(root)));

    // The second round shows that a lexicon loaded again after a release is also released again.
    for (int round = 0; round < 2; ++round) {
        // The file is unmapped by the releasing thread once it has let go.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return embedder.loadedLanguages().isEmpty() && !isMapped(lexiconFile(root)); }, 10000))
            << round;
        QList<std::optional<kestrum::SentenceVector>> after;
        for (const QString& text : texts)
            after.append(embedder.vector(text, "en"));
        EXPECT_EQ(after, before) << round;
    }
}

// Releases while other threads embed: every vector stays what it was.
TEST(LexicalSentenceEmbedder, ReleaseDuringCallsChangesNoVector)
{
    MiniLexicalRoot root;
    LexicalSentenceEmbedder embedder(optionsFor(root));
    const QString text = "The doctor parked his cars next to a banana stand on a cloudy day.";
    const auto expected = embedder.vector(text, "en");
    ASSERT_TRUE(expected.has_value());
    // The threads share this counter, so it is atomic; it is checked once, after they have all
    // been joined.
    std::atomic<int> differing{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> embedders;
    for (int t = 0; t < 3; ++t) {
        embedders.emplace_back([&] {
            // Three threads with fifteen calls each make 45 vectors, each compared with the one
            // made before any release.
            for (int i = 0; i < 15; ++i) {
                if (embedder.vector(text, "en") != expected)
                    ++differing;
            }
        });
    }
    std::thread releaser([&] {
        while (!done.load())
            embedder.release();
    });
    for (std::thread& t : embedders)
        t.join();
    // The releaser stops only on this flag, so it is set before the join, and after the embedding
    // threads are done so that releases go on beside all their calls.
    done = true;
    releaser.join();
    EXPECT_EQ(differing.load(), 0);
    embedder.release();
    // With no call running, a direct release takes effect before it returns; unlike in the idle
    // test, no waiting is needed.
    EXPECT_TRUE(embedder.loadedLanguages().isEmpty());
    EXPECT_EQ(embedder.vector(text, "en"), expected);
    // The vector just asked for loaded English again, and nothing else.
    EXPECT_EQ(embedder.loadedLanguages(), QStringList{"en"});
}

TEST(LexicalSentenceEmbedder, ABuildAskedToQuitGivesNoLexicon)
{
    MiniLexicalRoot root;
    const std::optional<LexicalSources> sources = LexicalSourceLocator(root.root()).locate("en");
    ASSERT_TRUE(sources.has_value());
    std::atomic<bool> quit{false};
    // The flag is passed by address so that it can be raised while a build runs. Left at false, it
    // must not keep the build from finishing.
    const std::optional<LexiconImage> built = LexiconBuilder().build(*sources, &quit);
    ASSERT_TRUE(built.has_value());
    EXPECT_FALSE(built->forms.empty());
    // An application that quits: the build stops and leaves nothing half made.
    quit = true;
    // The flag is already up when this build starts. The result is no image at all, not a partial
    // one that could be taken for a lexicon.
    EXPECT_FALSE(LexiconBuilder().build(*sources, &quit).has_value());
}
