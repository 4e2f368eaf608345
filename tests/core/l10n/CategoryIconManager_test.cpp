/*
 * Checks how a category name is turned into an icon symbol. The user's stored override is tried
 * first, then an ordered table of keyword rows, then an inference function whose answer is looked
 * up as a domain, and finally the folder symbol. A symbol that cannot be drawn is passed over on
 * the way. Answers are cached by the manager, so the order of lookups, overrides and direct
 * settings writes within a test matters. Later tests cover use from many threads and the mode in
 * which the inference runs on a worker, and the last ones check the tables themselves.
 */
#include "core/l10n/CategoryIconManager.h"
#include "core/l10n/CategorySymbolTable.h"
#include "core/l10n/ColorVersion.h"
#include "core/l10n/SymbolGlyphs.h"
#include "core/settings/UserDefaults.h"
#include "support/BackgroundWork.h"

#include <QHash>
#include <QSet>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <numeric>

using namespace kestrum;

namespace {

// Stands in for the category inference: a fixed answer per folded name, and a
// record of what it was asked.
struct FakeInference {
    QHash<QString, QString> answers;
    // Guards the record of questions, since the thread test calls the inference from several
    // threads at once.
    std::mutex lock;
    QStringList asked;

    CategoryIconManager::CategoryInference function()
    {
        // The returned function keeps a pointer to this object, so the object must outlive the
        // manager's use of it. In the fixture it is declared before the manager and therefore
        // destroyed after it. A name without a prepared answer gives an empty string, which stands
        // for no answer.
        return [this](const QString& folded) {
            std::lock_guard guard(lock);
            asked << folded;
            return answers.value(folded);
        };
    }
};

class CategoryIconManagerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    FakeInference inference;
    CategoryIconManager manager{defaults};

    void SetUp() override { manager.setCategoryInference(inference.function()); }
};

struct ResolutionCase {
    const char16_t* name;
    const char* expected;
};

// Joins the shared fixture with a parameter, so each row of the table runs with a new manager and
// empty caches.
class AutoSymbolTest : public CategoryIconManagerTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(AutoSymbolTest, KeywordRowsInOrder)
{
    const ResolutionCase& c = GetParam();
    const QString name = QString::fromUtf16(c.name);
    EXPECT_EQ(manager.autoSymbol(name), QString::fromLatin1(c.expected)) << name.toStdString();
    // No override is stored here, so the full lookup has to agree with the automatic one.
    EXPECT_EQ(manager.symbol(name), QString::fromLatin1(c.expected)) << name.toStdString();
}

// The first matching row wins, so the expected symbol depends on row order as well as on keywords.
// "Startup ideas" contains "art" and stops at row 30 before the row for ideas is reached, while
// "Great ideas" has no such match and gets the light bulb. Short keywords such as "ai", "ui" and
// "ki" count only as whole words, others also inside a word. Moving a row or adding a short
// keyword can change names that look unrelated.
INSTANTIATE_TEST_SUITE_P(
    Table, AutoSymbolTest,
    ::testing::Values(
        ResolutionCase{u"AI Tools", "sparkles"},          // "ai" as a whole word, row 19
        ResolutionCase{u"Email", "envelope.fill"},        // "ai" inside "email" is no word
        ResolutionCase{u"Видео", "film.fill"},            // lower-cased before the substring test
        ResolutionCase{u"Design UI", "paintpalette.fill"},
        ResolutionCase{u"Health", "heart.fill"},          // row 14
        ResolutionCase{u"Love letters", "heart.fill"},    // row 43
        ResolutionCase{u"General", "square.grid.2x2.fill"},
        ResolutionCase{u"image_video", "film.fill"},      // row 1 before the domain symbol
        ResolutionCase{u"Work", "briefcase.fill"},
        ResolutionCase{u"my-ui", "paintpalette.fill"},    // punctuation separates words
        ResolutionCase{u"ui2", "paintpalette.fill"},      // so do digits
        ResolutionCase{u"KI-Kunst", "sparkles"},          // whole word "ki", before "kunst" of row 30
        ResolutionCase{u"Guide", "folder.fill"},          // "ui" inside a word does not count
        ResolutionCase{u"QA", "checkmark.seal.fill"},
        ResolutionCase{u"Вёрстка", "paintpalette.fill"},
        ResolutionCase{u"Programación", "chevron.left.forwardslash.chevron.right"},
        ResolutionCase{u"Startup ideas", "paintbrush.fill"},   // "art" inside "startup", row 30
        ResolutionCase{u"Movie night", "film.fill"},           // row 1 before "vie" of row 23
        ResolutionCase{u"Great ideas", "lightbulb.fill"},
        ResolutionCase{u"Prompts", "curlybraces"},
        ResolutionCase{u"Wetter", "cloud.sun.fill"},
        ResolutionCase{u"Übersetzung", "character.bubble.fill"}));

TEST_F(CategoryIconManagerTest, DecomposedAccentsMatchComposedKeywords)
{
    // "vidéo" typed with a combining acute accent.
    EXPECT_EQ(manager.autoSymbol(QStringLiteral("vide\u0301o")), "film.fill");
}

TEST_F(CategoryIconManagerTest, InferredDomainWhenNoKeywordMatches)
{
    // Answers are keyed by the lower-case name because that is what the manager asks with. The
    // answer is a domain, not a symbol: "food" is turned into "fork.knife" by a second table.
    inference.answers.insert("zzz girls zone", "girls");
    inference.answers.insert("noodles", "food");
    EXPECT_EQ(manager.autoSymbol("ZZZ Girls Zone"), "person.fill");
    EXPECT_EQ(manager.autoSymbol("Noodles"), "fork.knife");
}

TEST_F(CategoryIconManagerTest, GeneralOrUnknownOrNoInferenceEndsInTheFolder)
{
    // "general" is a valid answer but has no entry in the domain table, so it ends like an unknown
    // one.
    inference.answers.insert("qwerty", "general");
    inference.answers.insert("asdf", "no-such-category");
    EXPECT_EQ(manager.autoSymbol("Qwerty"), "folder.fill");
    EXPECT_EQ(manager.autoSymbol("asdf"), "folder.fill");
    EXPECT_EQ(manager.autoSymbol("zxcv"), "folder.fill"); // the fake gives "" = none

    // This manager has no inference function set at all, which must be handled like an empty
    // answer.
    CategoryIconManager unwired(defaults);
    EXPECT_EQ(unwired.autoSymbol("Noodles"), "folder.fill");
}

TEST_F(CategoryIconManagerTest, InferenceGetsTheFoldedNameOnlyWhenNoRowMatches)
{
    manager.autoSymbol("Café Ёлка");
    manager.autoSymbol("Coding"); // row 2: inference not needed
    ASSERT_EQ(inference.asked.size(), 1);
    // Folding does more than lower-casing: it strips the accent from "é" and turns "Ё" into a
    // plain "е". The single entry also shows that "Coding" was settled by its keyword row.
    EXPECT_EQ(inference.asked.first(), "cafe елка");
}

TEST_F(CategoryIconManagerTest, OverrideWinsForEveryCaseOfTheName)
{
    const qint64 before = ColorVersion::value(defaults);
    // The symbol is the first argument and the category name the second. The name is stored in
    // lower case, so the three spellings below share one entry, and the version goes up by one so
    // that its readers can notice the change.
    manager.setSymbol("star.fill", "Work");
    EXPECT_EQ(ColorVersion::value(defaults), before + 1);
    EXPECT_EQ(defaults.data("kestrum_category_icons"), QByteArray(R"({"work":"star.fill"})"));
    for (const char* name : {"Work", "work", "WORK"}) {
        EXPECT_EQ(manager.symbol(name), "star.fill") << name;
        // The automatic symbol ignores the override, so the two functions differ here.
        EXPECT_EQ(manager.autoSymbol(name), "briefcase.fill") << name;
    }

    // An empty symbol removes the entry instead of storing an empty one, which leaves "{}" and
    // raises the version a second time.
    manager.setSymbol("", "Work");
    EXPECT_EQ(manager.symbol("Work"), "briefcase.fill");
    EXPECT_EQ(defaults.data("kestrum_category_icons"), QByteArray("{}"));
    EXPECT_EQ(ColorVersion::value(defaults), before + 2);
}

TEST_F(CategoryIconManagerTest, OverrideWithoutAGlyphShowsTheAutomaticSymbolButStaysStored)
{
    // Storing does not check the symbol; the check comes when it is looked up. The leading space
    // in the last value matters, because nothing is trimmed and the name therefore matches no
    // glyph.
    for (const QString& bogus : {QStringLiteral("no.such.symbol"), QStringLiteral("../../etc/passwd"),
                                 QStringLiteral(" star.fill")}) {
        manager.setSymbol(bogus, "Travel");
        EXPECT_EQ(manager.symbol("Travel"), "airplane") << bogus.toStdString();
        EXPECT_EQ(StringMapDefaults::read(defaults, "kestrum_category_icons").value("travel"), bogus);
    }
}

TEST_F(CategoryIconManagerTest, UndecodableOverridesReadAsNone)
{
    // The JSON itself is valid, but 5 is not a string, so the map cannot be decoded and the lookup
    // goes on as if no override existed.
    defaults.setValue("kestrum_category_icons", QByteArray("{\"work\": 5}"));
    EXPECT_EQ(manager.symbol("Work"), "briefcase.fill");
}

TEST_F(CategoryIconManagerTest, OverridesWrittenByAnotherInstanceAreReadOnAMiss)
{
    // Both managers use the same settings but keep separate caches. The lookup below finds the
    // override because this name has not been asked of the first manager before.
    CategoryIconManager other(defaults);
    other.setSymbol("gift.fill", "Holidays");
    EXPECT_EQ(manager.symbol("Holidays"), "gift.fill");
}

TEST_F(CategoryIconManagerTest, ResultsAreCachedPerNameForTheRun)
{
    // The three spellings share one entry in each cache, since the lower-case name is the key.
    inference.answers.insert("noodles", "food");
    EXPECT_EQ(manager.autoSymbol("Noodles"), "fork.knife");
    EXPECT_EQ(manager.symbol("NOODLES"), "fork.knife");
    EXPECT_EQ(manager.autoSymbol("noodles"), "fork.knife");
    // symbol() missed once and resolved through resolveAuto (not the auto
    // cache), so the inference ran twice, and never again afterwards.
    EXPECT_EQ(inference.asked.size(), 2);

    // A later change of the inference does not show in this run.
    inference.answers.insert("noodles", "travel");
    EXPECT_EQ(manager.autoSymbol("Noodles"), "fork.knife");
    EXPECT_EQ(manager.symbol("Noodles"), "fork.knife");
    EXPECT_EQ(inference.asked.size(), 2);
}

TEST_F(CategoryIconManagerTest, StoredOverridesAreReadOnlyOnACacheMiss)
{
    EXPECT_EQ(manager.symbol("Work"), "briefcase.fill");
    // Written behind the manager's back: the cached answer stays.
    defaults.setValue("kestrum_category_icons", QByteArray(R"({"work":"star.fill"})"));
    EXPECT_EQ(manager.symbol("Work"), "briefcase.fill");
    // setSymbol drops that one entry only.
    EXPECT_EQ(manager.symbol("Home"), "house.fill");
    manager.setSymbol("leaf.fill", "Work");
    // Both names now have an override in the settings, but only "Work" lost its cached answer
    // through setSymbol. "Home" was looked up before this write and keeps "house.fill".
    defaults.setValue("kestrum_category_icons", QByteArray(R"({"work":"leaf.fill","home":"star.fill"})"));
    EXPECT_EQ(manager.symbol("Work"), "leaf.fill");
    EXPECT_EQ(manager.symbol("Home"), "house.fill");
}

TEST_F(CategoryIconManagerTest, ARowWhoseSymbolCannotBeDrawnIsSkipped)
{
    // Without "film.fill", row 1 matches but gives nothing; "cinema" appears
    // in no later row, so the name falls through to the inference.
    CategoryIconManager restricted(defaults, [](const QString& s) { return s != "film.fill"; });
    // "Cinema" now gets its symbol by way of the domain: the inference answers "image_video",
    // which maps to "photo.fill". With row 1 intact the same name would have stopped at
    // "film.fill".
    FakeInference fake;
    fake.answers.insert("cinema", "image_video");
    restricted.setCategoryInference(fake.function());
    EXPECT_EQ(restricted.autoSymbol("Cinema"), "photo.fill");
    // "Movie night" goes on to row 23 ("vie" inside "movie").
    EXPECT_EQ(restricted.autoSymbol("Movie night"), "person.fill");

    // "Photo video" matches row 1 (skipped) and then row 4.
    EXPECT_EQ(restricted.autoSymbol("Photo video"), "photo.fill");

    // Later rows still match as usual.
    EXPECT_EQ(restricted.autoSymbol("KI movie"), "sparkles");
}

TEST_F(CategoryIconManagerTest, DomainSymbolThatCannotBeDrawnFallsBackToTheFolder)
{
    // The domain "food" is found, but its symbol is refused by this predicate. No other domain is
    // tried after that, and the folder is the end of the chain.
    CategoryIconManager restricted(defaults, [](const QString& s) { return s != "fork.knife"; });
    FakeInference fake;
    fake.answers.insert("noodles", "food");
    restricted.setCategoryInference(fake.function());
    EXPECT_EQ(restricted.autoSymbol("Noodles"), "folder.fill");
}

TEST_F(CategoryIconManagerTest, SafeFromManyThreads)
{
    inference.answers.insert("noodles", "food");
    const QStringList names{"Noodles", "Work", "AI Tools", "Email", "Видео", "General", "Guide"};
    // The 200 rounds hold the numbers 0 to 199, and the remainder by 7 picks the name, so each
    // name comes up 28 or 29 times. The early rounds meet empty caches, where threads may be
    // filling the same entry.
    QList<int> rounds(200);
    std::iota(rounds.begin(), rounds.end(), 0);
    std::atomic<int> wrong{0};
    // The call returns only when the rounds are finished. Mismatches are counted in an atomic and
    // judged afterwards on the test's own thread.
    QtConcurrent::blockingMap(rounds, [&](int i) {
        const QString& name = names.at(i % names.size());
        const QString expected = manager.autoSymbol(name);
        if (manager.symbol(name) != expected)
            ++wrong;
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(manager.symbol("Noodles"), "fork.knife");
}

TEST_F(CategoryIconManagerTest, OnTheMainThreadTheInferenceRunsOnAWorkerAndViewsAreToldWhenItEnds)
{
    CategoryIconManager deferred(defaults);
    // Holds the inference inside the worker until the test lets it go, so the state in which no
    // answer has come yet can be observed without relying on timing.
    QSemaphore release;
    std::atomic<bool> askedOnMainThread = false;
    std::atomic<int> asked = 0;
    QThread* main = QThread::currentThread();
    // The function captures locals by reference and runs on other threads, which is why the
    // counters are atomic and why the background work has to be over before this test returns.
    deferred.setCategoryInference([&](const QString& folded) {
        ++asked;
        if (QThread::currentThread() == main)
            askedOnMainThread = true;
        release.acquire();
        return folded == QStringLiteral("noodles") ? QStringLiteral("food") : QString();
    });
    deferred.setInferenceOffMainThread(true);
    const qint64 version = ColorVersion::value(defaults);

    // A keyword row needs no inference: at once, as before.
    EXPECT_EQ(deferred.symbol("Video tips"), "film.fill");
    EXPECT_EQ(asked.load(), 0);
    // A name that needs it shows the folder meanwhile, and is asked for once.
    EXPECT_EQ(deferred.symbol("Noodles"), "folder.fill");
    EXPECT_EQ(deferred.autoSymbol("Noodles"), "folder.fill");
    EXPECT_EQ(deferred.symbol("Zork"), "folder.fill");
    // Two permits for two distinct names, "noodles" and "zork"; the second request for "Noodles"
    // must not start another inference. They are given only after the folder answers were checked,
    // because an earlier release could let a finished answer replace the folder.
    release.release(2);
    // The version change is the sign that an answer has come in. Waiting this way keeps the event
    // loop running, which a plain blocking wait would not do.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ColorVersion::value(defaults) != version; }, 10000));
    EXPECT_EQ(deferred.symbol("Noodles"), "fork.knife");
    EXPECT_EQ(deferred.autoSymbol("Noodles"), "fork.knife");
    // The answer for "Zork" is empty and ends in the folder, which looks the same as still
    // waiting. Only after the background work is done do the checks below say something about the
    // final state.
    test::waitForBackgroundWork();
    EXPECT_EQ(deferred.symbol("Zork"), "folder.fill");
    EXPECT_EQ(asked.load(), 2);
    EXPECT_FALSE(askedOnMainThread.load());
    // The user's own choice needs no inference either.
    deferred.setSymbol("star.fill", "Pasta");
    EXPECT_EQ(deferred.symbol("Pasta"), "star.fill");
    EXPECT_EQ(asked.load(), 2);
}

TEST(CategorySymbolTableTest, ShapeOfTheTables)
{
    const auto& rows = CategorySymbolTable::keywordSymbols();
    // The exact size and the first and last rows are fixed here because row order decides matches;
    // an insertion or removal has to be made on purpose.
    ASSERT_EQ(rows.size(), 64);
    EXPECT_EQ(rows.first().symbol, "film.fill");
    EXPECT_EQ(rows.first().keywords.first(), "video");
    EXPECT_EQ(rows.last().symbol, "hand.wave.fill");
    EXPECT_EQ(rows.last().keywords.last(), "benvenuto");
    // The comments in the cases above count rows from 1, so row 19 is index 18.
    EXPECT_EQ(rows.at(18).symbol, "sparkles");
    EXPECT_EQ(rows.at(18).keywords.first(), "ai");
    for (const auto& row : rows) {
        for (const QString& k : row.keywords)
            EXPECT_EQ(k, k.toLower()) << k.toStdString(); // the substring test relies on it
    }

    EXPECT_EQ(CategorySymbolTable::domainSymbols().size(), 12);
    EXPECT_FALSE(CategorySymbolTable::domainSymbols().contains("general"));
    EXPECT_EQ(CategoryIconManager::pickerSymbols().size(), 44);
    EXPECT_EQ(CategoryIconManager::pickerSymbols().first(), "folder.fill");
    EXPECT_EQ(CategoryIconManager::pickerSymbols().last(), "exclamationmark.triangle.fill");
    // A set drops duplicates, so a size of 44 proves that the picker offers no symbol twice. Begin
    // and end come from separate calls, which form one range only if both return the same list
    // object.
    EXPECT_EQ(QSet<QString>(CategoryIconManager::pickerSymbols().begin(),
                            CategoryIconManager::pickerSymbols().end()).size(), 44);
}

TEST(CategorySymbolTableTest, EverySymbolOfTheTablesHasAGlyph)
{
    // Gathers the symbols from the picker, the fallback, the keyword rows and the domains. One
    // without a glyph would raise no error in a lookup, since undrawable symbols are passed over
    // and the name would just show a different icon.
    QStringList all = CategorySymbolTable::pickerSymbols();
    all << CategorySymbolTable::fallbackSymbol();
    for (const auto& row : CategorySymbolTable::keywordSymbols())
        all << row.symbol;
    for (const QString& s : CategorySymbolTable::domainSymbols())
        all << s;
    for (const QString& s : all)
        EXPECT_TRUE(SymbolGlyphs::contains(s)) << s.toStdString();
}

} // namespace
