/*
 * Checks that the quick ways of answering a search and of counting rows give the same as going
 * through all rows. LibraryWordIndex splits texts into words, LibraryListCache answers searches
 * with its help and tests changed rows on their own texts, and LibraryListCounts keeps the totals
 * from which lists are made. Results are held against the plain computation on the same records,
 * LibraryQuery::displayed or a LibraryLists function. The cache carries matches over from one
 * query to the next, so the order of the queries and the reports of changed rows are part of what
 * is tested.
 */
#include "core/librarywindow/LibraryListCache.h"
#include "core/librarywindow/LibraryListCounts.h"
#include "core/librarywindow/LibraryLists.h"
#include "core/librarywindow/LibraryRowsUpdate.h"
#include "core/librarywindow/LibraryText.h"
#include "core/librarywindow/LibraryWordIndex.h"
#include "support/VariedLibrary.h"

#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <vector>

using namespace kestrum;

namespace {

using S = LibrarySelection;
using T = PromptCaptureType;

// Texts that test the word rules: normal forms, punctuation inside and
// around words, several words, letters outside the BMP, combining marks
// without a precomposed form, and words shared by many rows.
const QStringList kWordTitles = {"Deploy notes", "Résumé draft", "edge-case list", "Edgar's poem: part 2",
                             "Cafe\u0301 menu", "EDGE detection", "straße & STRASSE", "q\u0307 mark",
                             "emoji \U0001F600 text", "日本語のテキスト", "release/plan v2.1", ""};
const QStringList kWordTexts = {"Body: the edge case of caf\u00e9s, then the end.",
                            "multiple   spaces\tand\nlines",
                            "déjà vu — a word; another word",
                            "Cafe\u0301 au lait (with milk)",
                            "x=1+2; y = x*3",
                            "Ünïcödé text in NFD: U\u0308ber",
                            "Ёлка и привет через 7 дней"};
const QStringList kWordSources = {"Terminal", "Éditeur", "Browser", "Unknown", "Text Editor"};
// Café stands here in two normal forms. The two strings look alike but compare unequal, so rows
// can fall into two categories with one visible name; the test of the counts depends on this pair.
const QStringList kWordCategories = {"code", "web", "design", "Café", "Cafe\u0301", ""};
// The two spellings of été differ in case and in normal form, and the search has to treat them as
// the full recompute does. "to-do" has punctuation inside, so it is two words to the index.
const QStringList kWordTags = {"travel", "Work", "edge", "ÉTÉ", "e\u0301te\u0301", "to-do", "ab"};

// One static description serves both the libraries and the single rows added later, so added rows
// draw on the same titles, tags and texts. The text advances on every second row: rows 0 and 1
// share the first, and with seven texts rows 14 and 15 come back to it.
const test::VariedWords& wordWords()
{
    static const test::VariedWords words{
        .titles = kWordTitles,
        .categories = kWordCategories,
        .sources = kWordSources,
        .tags = kWordTags,
        .tagCycle = 4,
        .bareTitleCycle = 4,
        .recognisedText = QStringLiteral("INVOICE edge, total: %1 €"),
        .text = [](int i) { return kWordTexts[(i / 2) % kWordTexts.size()]; },
    };
    return words;
}

// Declared ahead because a test above the definition uses it. The definition stands in a later
// unnamed namespace, which within one translation unit is the same namespace as this one.
void setWordTitle(LibraryRecord& r, const QString& title);

test::VariedLibrary makeWordLibrary(int count)
{
    return test::variedLibrary(wordWords(), count);
}

// Nine selections, each in two sort orders, make 18 states. The last one, the 19th, keeps the
// default selection and narrows by the toolbar's category instead, sorted by use.
QList<LibraryQueryState> wordStates()
{
    QList<LibraryQueryState> out;
    const QList<S> selections = {S::all(),           S::favorites(), S::archive(), S::category("Café"),
                                 S::source("Éditeur"), S::tag("edge"),  S::tag("ÉTÉ", T::text),
                                 S::captureType(T::textWithScreenshot), S::captureType(T::screenshot)};
    for (const S& selection : selections) {
        for (PromptSort sort : {PromptSort::newest, PromptSort::rating}) {
            LibraryQueryState s;
            s.selection = selection;
            s.sort = sort;
            out.append(s);
        }
    }
    LibraryQueryState filtered;
    filtered.selectedCategory = QStringLiteral("web");
    filtered.sort = PromptSort::mostUsed;
    out.append(filtered);
    return out;
}

// Typing, extending, deleting and replacing, with queries of one word, of
// several, across punctuation, in other normal forms, and of delimiters only;
// the last ones reach from one field into the next (title, source, tag).
const QStringList kWordKeystrokes = {
    "e", "ed", "edg", "edge", "edge ", "edge c", "edge ca", "edge", "-", "edge-c", "edge-case", "x", "",
    "caf", "café", "CAFÉ", "cafe\u0301", "cafe", "cafe\u0301s,", "s, then", "résumé", "  ", "\t", "invoice",
    "€", "sun", "sunset over", "über", "u\u0308b", "strasse", "STRASSE", "ß", "q\u0307", "q", "\U0001F600",
    "テキスト", "v2.1", "2.", "x*3", "y = x", "to-do", "do", "été", "e\u0301te\u0301", "'s", "edgar's", "é",
    "notes terminal", "notes t", "s te", "draft travel", "list edge", "ё", "П", "7", "ü", "ÿ",
    QStringLiteral("notes") + QChar(0) + QStringLiteral("terminal"),
};

// The cache answers every test state and query as a search of all rows.
void expectSearchesOfAllRows(LibraryListCache& cache, const test::VariedLibrary& lib, const QStringList& queries)
{
    // The one cache goes through all states and queries without being reset, so an answer may
    // build on what the query before it left behind. A state with a new selection follows directly
    // on the last query of the state before.
    for (const LibraryQueryState& base : wordStates()) {
        for (const QString& typed : queries) {
            LibraryQueryState state = base;
            state.searchText = typed;
            ASSERT_EQ(cache.displayed(lib.records, state, lib.texts),
                      LibraryQuery::displayed(lib.records, state, lib.texts))
                << "selection " << int(base.selection.kind()) << " search '" << typed.toStdString() << "'";
        }
    }
}

} // namespace

TEST(LibraryWordIndexTest, WordsAreTheRunsBetweenWhiteSpaceAndPunctuation)
{
    // The views that pieces() returns point into the text they are given, so the texts are held in
    // the table for as long as the loop looks at them.
    const struct {
        QString text;
        QStringList pieces;
    } table[] = {
        {"edge case", {"edge", "case"}},
        {"  edge-case, list.", {"edge", "case", "list"}},
        {"x=1+2", {"x=1+2"}}, // symbols are not punctuation
        {"caf\u00e9s", {"caf\u00e9s"}},
        {"cafe\u0301 au", {"cafe\u0301", "au"}}, // a combining mark stays in its word
        {"emoji \U0001F600!", {"emoji", "\U0001F600"}},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), {"a", "b"}},
        {" \t\n", {}},
        {"", {}},
    };
    for (const auto& row : table) {
        QStringList pieces;
        for (QStringView piece : LibraryWordIndex::pieces(row.text))
            pieces.append(piece.toString());
        EXPECT_EQ(pieces, row.pieces) << row.text.toStdString();
        // A text is a word only if its single piece is the whole text. "x=1+2" is one; "edge case"
        // has two pieces, the empty text has none, and a word with white space or punctuation
        // around it would fail the second half of the condition.
        EXPECT_EQ(LibraryWordIndex::isWord(row.text), row.pieces.size() == 1 && row.pieces.first() == row.text)
            << row.text.toStdString();
    }
}

TEST(LibraryWordIndexTest, TheCacheWithAWordIndexGivesTheFullRecomputeForEveryStateAndKeystroke)
{
    const test::VariedLibrary lib = makeWordLibrary(150);
    LibraryListCache cache;
    // The last argument names rows whose words in the index are out of date. None are here, so no
    // row is left to be tested on its own texts and unindexedRows() has to be 0.
    cache.setIndex(LibraryWordIndex::build(lib.records, lib.texts), lib.records,
                   [&lib](const QUuid& id) -> std::optional<qsizetype> {
                       for (qsizetype i = 0; i < lib.records.size(); ++i) {
                           if (lib.records[i].id == id)
                               return i;
                       }
                       return std::nullopt;
                   },
                   {});
    ASSERT_TRUE(cache.hasIndex());
    EXPECT_EQ(cache.unindexedRows(), 0);
    qsizetype found = 0;
    for (const LibraryQueryState& base : wordStates()) {
        // Each state is typed through twice, without and with results found by meaning. The three
        // ids are given out of row order (40, 3, 77), so the order in which they arrive differs
        // from their places in the list.
        for (const bool withMeaning : {false, true}) {
            for (const QString& typed : kWordKeystrokes) {
                LibraryQueryState state = base;
                state.searchText = typed;
                if (withMeaning)
                    state.semanticResults = {lib.records[40].id, lib.records[3].id, lib.records[77].id};
                const QList<qsizetype> expected = LibraryQuery::displayed(lib.records, state, lib.texts);
                // If neither side found anything, all comparisons would pass on empty lists. The
                // sum shows at the end that real matches were compared.
                found += expected.size();
                ASSERT_EQ(cache.displayed(lib.records, state, lib.texts), expected)
                    << "selection " << int(base.selection.kind()) << " sort " << rawValue(base.sort).toStdString()
                    << " search '" << typed.toStdString() << "' meaning " << withMeaning;
            }
        }
    }
    EXPECT_GT(found, 0); // the table finds something
}

TEST(LibraryWordIndexTest, MatchesWrittenIntoReusedMemoryLeaveTheAnswersStillShownAsTheyWere)
{
    // The memory made with the index takes the first two keystrokes'
    // matches (the first still on show while the second are written), and
    // the memory of matches no list holds any more takes later ones: an
    // answer a window still shows must not change. Some answers are kept
    // (as a window keeps the one on show), the others let go.
    const test::VariedLibrary lib = makeWordLibrary(150);
    LibraryListCache cache;
    // The position lookup finds nothing on purpose. The rows are handed in as the very ones the
    // index was built from, so their places are known without it; if the cache relied on the
    // lookup, the answers below would come out wrong.
    cache.setIndex(
        LibraryWordIndex::build(lib.records, lib.texts), lib.records,
        [](const QUuid&) -> std::optional<qsizetype> { return std::nullopt; }, {}, &lib.records);
    LibraryListCache::MatchBuffers buffers = LibraryListCache::matchBuffers(lib.records.size());
    // The addresses identify the two buffers. Moving them into the cache keeps their memory where
    // it is, so the addresses can be compared later with those of the first two answers.
    const std::set<const qsizetype*> made{buffers[0].constData(), buffers[1].constData()};
    ASSERT_EQ(made.size(), 2u);
    cache.takeMatchBuffers(std::move(buffers));
    std::set<const qsizetype*> firstTwo;
    // answer shares its memory with the cache, while copy has memory of its own. If the cache
    // wrote new matches into memory that is still shared, only answer would change and the two
    // would differ at the end.
    struct Kept {
        QList<qsizetype> answer; // shared with the cache, as a window's is
        std::vector<qsizetype> copy;
        QString typed;
    };
    std::vector<Kept> kept;
    for (int round = 0; round < 3; ++round) {
        for (qsizetype k = 0; k < kWordKeystrokes.size(); ++k) {
            LibraryQueryState state;
            state.searchText = kWordKeystrokes[k];
            QList<qsizetype> answer = cache.displayed(lib.records, state, lib.texts);
            ASSERT_EQ(answer, LibraryQuery::displayed(lib.records, state, lib.texts)) << state.searchText.toStdString();
            // The check is for the first two keystrokes of the first round, "e" and "ed", while
            // the new buffers are unused. Their answers must not be empty, since an empty list
            // need not point to a buffer at all.
            if (round == 0 && k < 2) {
                ASSERT_FALSE(answer.isEmpty()) << state.searchText.toStdString();
                firstTwo.insert(answer.constData());
            }
            // A third of the answers is kept in each round, shifted by the round: the first keeps
            // keystrokes 0, 3, 6, the second 2, 5, 8 and the third 1, 4, 7. Over the three rounds
            // each keystroke is kept once, with different neighbours let go.
            if ((k + round) % 3 == 0)
                kept.push_back({answer, std::vector<qsizetype>(answer.cbegin(), answer.cend()), state.searchText});
        }
    }
    // The first keystrokes' matches, each in memory made for them.
    EXPECT_EQ(firstTwo, made);
    for (const Kept& k : kept)
        EXPECT_EQ(std::vector<qsizetype>(k.answer.cbegin(), k.answer.cend()), k.copy) << k.typed.toStdString();
}

TEST(LibraryWordIndexTest, KeystrokesAnsweredOnCopiesOfTheCacheGiveTheFullRecompute)
{
    // As a worker answers: a copy of the cache (which brings no marks of
    // its own) searches, and its matches and words come back for the next
    // keystroke to narrow. Every other keystroke is answered on the cache
    // itself, and a copy that was cancelled hands back nothing.
    const test::VariedLibrary lib = makeWordLibrary(150);
    // Built once and shared by the three cases below. Each case has a cache of its own, so matches
    // found in one cannot help the next.
    const auto index = LibraryWordIndex::build(lib.records, lib.texts);
    const auto positionOf = [&lib](const QUuid& id) -> std::optional<qsizetype> {
        for (qsizetype i = 0; i < lib.records.size(); ++i) {
            if (lib.records[i].id == id)
                return i;
        }
        return std::nullopt;
    };
    const struct {
        const char* name;
        int hereEvery; // 0: every keystroke on a copy
        bool cancelBetween; // a cancelled copy's answer between keystrokes
    } cases[] = {
        {"every keystroke on a copy", 0, false},
        {"every other keystroke on a copy", 2, false},
        {"a cancelled copy between keystrokes", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryListCache cache;
        cache.setIndex(index, lib.records, positionOf, {});
        qsizetype found = 0;
        int n = 0;
        for (const LibraryQueryState& base : wordStates()) {
            for (const QString& typed : kWordKeystrokes) {
                LibraryQueryState state = base;
                state.searchText = typed;
                const QList<qsizetype> expected = LibraryQuery::displayed(lib.records, state, lib.texts);
                found += expected.size();
                // With hereEvery 0 the condition ends before the remainder is taken, so nothing is
                // divided by zero and each keystroke goes to a copy. With 2, the second, fourth
                // and so on are answered on the cache itself; n runs on from state to state.
                if (c.hereEvery && ++n % c.hereEvery == 0) {
                    ASSERT_EQ(cache.displayed(lib.records, state, lib.texts), expected) << typed.toStdString();
                    continue;
                }
                // The flag is set before the search starts. The answer may be whole if no rows had
                // to be gone through, or empty, but never just a part of the matches. Handing the
                // cancelled copy back must leave the cache as able to answer as before.
                if (c.cancelBetween) {
                    LibraryListCache dropped = cache;
                    const std::atomic<bool> cancel = true;
                    // A search through rows stops at once; nothing else needs them.
                    const QList<qsizetype> partial = dropped.displayed(lib.records, state, lib.texts, &cancel);
                    EXPECT_TRUE(partial.isEmpty() || partial == expected) << typed.toStdString();
                    cache.takeSearch(std::move(dropped));
                }
                // The copy is taken afresh for each keystroke, so it starts with the matches the
                // last one brought back. takeSearch moves its findings into the cache, after which
                // the copy is not used again.
                LibraryListCache answered = cache;
                ASSERT_EQ(answered.displayed(lib.records, state, lib.texts), expected) << typed.toStdString();
                cache.takeSearch(std::move(answered));
                // An empty text is no search and leaves no matches to ask about. For other texts a
                // limit of 1 lets only a search through no rows at all pass.
                if (!typed.isEmpty()) {
                    // The same text again is answered from what came back.
                    EXPECT_TRUE(cache.searchesFewerThan(state, 1)) << typed.toStdString();
                }
                ASSERT_EQ(cache.displayed(lib.records, state, lib.texts), expected) << typed.toStdString();
            }
        }
        EXPECT_GT(found, 0);
    }
}

TEST(LibraryWordIndexTest, AnIndexHandedInAfterRowsMovedFindsEachRowWhereItIsNow)
{
    // The rows as they are when a build that began earlier comes back:
    // rows removed (the rest moved up), added, swapped, changed in place.
    const struct {
        const char* what;
        QList<qsizetype> remove;
        int add;
        // The positions in swap count after the removal and the additions, since the loop below
        // applies the steps in that order.
        std::optional<std::pair<qsizetype, qsizetype>> swap;
        QList<qsizetype> change; // positions after the moves; left to test on their own texts
        QList<qsizetype> textsChanged; // their rows untouched, but left to test on their own texts
        // Rows gone count as well as rows moved. Removing 10 and 11 of 150 moves the 138 rows
        // behind them, which with the 2 removed makes 140. In the last entry removing row 0 moves
        // the other 149, so 150 are out of place; the 2 changed ones need no lookup, which leaves
        // 148.
        qsizetype lookups; // rows no longer where the build found them
    } table[] = {
        {"as built", {}, 0, std::nullopt, {}, {}, 0},
        {"added at the end", {}, 3, std::nullopt, {}, {}, 0},
        {"removed near the start", {10, 11}, 0, std::nullopt, {}, {}, 140},
        {"removed the last", {149}, 0, std::nullopt, {}, {}, 1},
        {"two swapped", {}, 0, std::pair<qsizetype, qsizetype>{5, 7}, {}, {}, 2},
        {"changed in place", {}, 0, std::nullopt, {3, 90}, {}, 0},
        {"texts changed, rows not", {}, 0, std::nullopt, {}, {0, 77, 149}, 0},
        {"all of it", {0}, 2, std::pair<qsizetype, qsizetype>{20, 22}, {4, 140}, {}, 148},
    };
    const QStringList queries = {"", "e", "edge", "zebra", "edge-c", "travel", "café"};
    // The rows the build read handed back with the index or not: the same
    // places either way.
    for (const auto& row : table) {
        for (const bool handedBack : {false, true}) {
            SCOPED_TRACE(row.what);
            SCOPED_TRACE(handedBack ? "the rows built from handed back" : "no rows handed back");
            test::VariedLibrary lib = makeWordLibrary(150);
            const std::shared_ptr<const LibraryWordIndex> index = LibraryWordIndex::build(lib.records, lib.texts);
            // The copy keeps the rows as the build saw them. Once lib.records is written to, it
            // gets memory of its own and this list stays unchanged.
            const QList<LibraryRecord> built = lib.records; // shared until the rows change
            QSet<QUuid> gone;
            for (qsizetype at : row.remove)
                gone.insert(lib.records[at].id);
            // removeRows also updates a map from id to position. This test finds positions by
            // going through the rows, so an empty map is passed and not looked at again.
            QHash<QUuid, qsizetype> unused;
            if (!gone.isEmpty())
                LibraryRowsUpdate::removeRows(lib.records, unused, gone);
            // Numbers from 2000 on keep the added rows apart from the 150 made with the library,
            // which count from below that.
            for (int n = 0; n < row.add; ++n)
                lib.records.append(test::variedRecord(wordWords(), 2000 + n));
            if (row.swap)
                lib.records.swapItemsAt(row.swap->first, row.swap->second);
            QSet<QUuid> changed;
            // The index was built before this change and still holds the old titles. The ids in
            // changed tell the cache not to rely on them, and the query "zebra" needs the new
            // title to be the one that is tested.
            for (qsizetype at : row.change) {
                setWordTitle(lib.records[at], QStringLiteral("zebra crossing"));
                changed.insert(lib.records[at].id);
            }
            // Plain operator[] on a list that is not const detaches it from its copies.
            // std::as_const avoids that, so when only texts changed the rows still share their
            // memory with built, as they do when nothing touched them.
            for (qsizetype at : row.textsChanged)
                changed.insert(std::as_const(lib.records)[at].id);
            qsizetype lookups = 0;
            LibraryListCache cache;
            cache.setIndex(index, lib.records,
                           [&lib, &lookups](const QUuid& id) -> std::optional<qsizetype> {
                               ++lookups;
                               for (qsizetype i = 0; i < lib.records.size(); ++i) {
                                   if (lib.records[i].id == id)
                                       return i;
                               }
                               return std::nullopt;
                           },
                           changed, handedBack ? &built : nullptr);
            // Checked before any search runs, so the number covers only the lookups made while the
            // index is set.
            EXPECT_EQ(lookups, row.lookups);
            // Added and changed rows are tested on their own texts.
            EXPECT_EQ(cache.unindexedRows(), row.add + row.change.size() + row.textsChanged.size());
            expectSearchesOfAllRows(cache, lib, queries);
        }
    }
}

TEST(LibraryWordIndexTest, ABuildThatIsCancelledGivesNoIndex)
{
    const test::VariedLibrary lib = makeWordLibrary(3000);
    // One flag serves both builds: set, the build gives no index; cleared, the same call gives a
    // whole one with a slot for each of the 3000 rows.
    std::atomic<bool> cancel = true;
    EXPECT_EQ(LibraryWordIndex::build(lib.records, lib.texts, &cancel), nullptr);
    cancel = false;
    const auto index = LibraryWordIndex::build(lib.records, lib.texts, &cancel);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->slotCount(), lib.records.size());
}

// The rows are read in parts on several threads: whatever the parts, the
// words are numbered, and each word's rows and each row's fields kept, as
// one pass over the rows gives them.
TEST(LibraryWordIndexTest, AnIndexReadInPartsIsTheIndexOfOnePass)
{
    const test::VariedLibrary lib = makeWordLibrary(3000);
    // A part as large as the library means the rows are read in a single pass, which is the
    // reference for the other sizes.
    const auto whole = LibraryWordIndex::build(lib.records, lib.texts, nullptr, lib.records.size());
    ASSERT_NE(whole, nullptr);
    QStringList pieces;
    for (const QString& typed : kWordKeystrokes) {
        const QString form = LibraryText::searchForm(typed); // the pieces are views of it
        for (QStringView piece : LibraryWordIndex::pieces(form))
            pieces.append(piece.toString());
    }
    // For 3000 rows these sizes ask for 3000 parts of one row, 429 parts with a last one of 4
    // rows, 3 equal parts, and 2 parts of which the second has a single row.
    for (const qsizetype rowsPerPart : {qsizetype(1), qsizetype(7), qsizetype(1000), qsizetype(2999)}) {
        SCOPED_TRACE(rowsPerPart);
        const auto parted = LibraryWordIndex::build(lib.records, lib.texts, nullptr, rowsPerPart);
        ASSERT_NE(parted, nullptr);
        ASSERT_EQ(parted->slotCount(), whole->slotCount());
        EXPECT_EQ(parted->wordCount(), whole->wordCount());
        for (qsizetype slot = 0; slot < whole->slotCount(); ++slot)
            ASSERT_EQ(parted->idAt(slot), whole->idAt(slot)) << slot;
        // Slots that match are marked with the current stamp. Raising it for each piece makes
        // older marks stale without clearing the arrays, and because they start at 0 the first
        // stamp in use has to be 1.
        quint32 stamp = 0;
        std::vector<quint32> marksWhole(size_t(whole->slotCount()));
        std::vector<quint32> marksParted(size_t(whole->slotCount()));
        for (const QString& piece : pieces) {
            SCOPED_TRACE(piece.toStdString());
            // The word numbers are compared as they are, order included. Only because both indexes
            // number their words alike can the numbers from whole be used to mark rows in parted
            // below.
            const std::vector<quint32> words = whole->wordsContaining(piece);
            ASSERT_EQ(parted->wordsContaining(piece), words);
            ++stamp;
            whole->mark(words, marksWhole, stamp);
            parted->mark(words, marksParted, stamp);
            ASSERT_EQ(marksParted, marksWhole);
            const QStringMatcher matcher(piece);
            // Comparing each slot for each piece would take long. A step of 37 looks at 82 slots
            // spread over the 3000 rows.
            for (qsizetype slot = 0; slot < whole->slotCount(); slot += 37)
                ASSERT_EQ(parted->slotContains(slot, matcher), whole->slotContains(slot, matcher)) << slot;
        }
    }
    // Cancelled while reading its parts: no index.
    std::atomic<bool> cancel = true;
    EXPECT_EQ(LibraryWordIndex::build(lib.records, lib.texts, &cancel, 100), nullptr);
}

namespace {

// Rows changed as the window's rows change after an action: some replaced
// in place, some removed (the rest moving up), some added at the end.
struct WordStep {
    const char* what;
    // Positions count in the rows as the step finds them, before its own removals. They must not
    // overlap with remove, because the rows are looked up by id once the removed ones are gone.
    QList<qsizetype> replace; // positions
    QList<qsizetype> remove;
    int add = 0;
    // Called once for each position in replace. A step that replaces nothing may leave it empty,
    // as calling an empty std::function would throw.
    std::function<void(LibraryRecord&)> change;
    // Only the tags of `replace` change: handed on as retagged rows.
    bool retag = false;
};

// A record holds its tags as shown and in search form. Both lists are rewritten together and in
// the same order; otherwise a row would show one tag and be searched by another.
void setWordTags(LibraryRecord& r, const QStringList& tags)
{
    r.tags = tags;
    r.foldedTags.clear();
    for (const QString& t : tags)
        r.foldedTags.append(LibraryText::searchForm(t));
}

void setWordTitle(LibraryRecord& r, const QString& title)
{
    r.title = title;
    r.foldedTitle = LibraryText::searchForm(title);
}

} // namespace

TEST(LibraryWordIndexTest, RowsChangedInPlaceShowAndCountWhatTheWholeRowsGive)
{
    test::VariedLibrary lib = makeWordLibrary(150);
    // The steps build on each other: each starts from the rows the last one left, and positions
    // refer to that state. After four rows are deleted and three captured, for instance, the last
    // step starts with 149 rows.
    const QList<WordStep> steps = {
        {"favourite", {4, 30}, {}, 0, [](LibraryRecord& r) { r.isFavorite = !r.isFavorite; }},
        {"archive", {5, 6}, {}, 0, [](LibraryRecord& r) { r.isArchived = !r.isArchived; }},
        {"rate: moves in the sort", {8, 60, 61}, {}, 0, [](LibraryRecord& r) { r.rating = 5 - r.rating; }},
        {"new title", {12}, {}, 0, [](LibraryRecord& r) { setWordTitle(r, QStringLiteral("kubernetes edge-cluster")); }},
        {"category moved to another form", {14, 20}, {}, 0, [](LibraryRecord& r) { r.category = "Cafe\u0301"; }},
        {"source renamed", {21, 22, 23}, {}, 0,
         [](LibraryRecord& r) {
             r.sourceApp = QStringLiteral("Zed");
             r.foldedSource = LibraryText::searchForm(r.sourceApp);
         }},
        {"tags changed", {25}, {}, 0,
         [](LibraryRecord& r) {
             r.tags = {"Travel", "newtag"};
             r.foldedTags = {LibraryText::searchForm("Travel"), LibraryText::searchForm("newtag")};
         }},
        {"tags alone changed: in and out of the tag selections", {26, 27, 28, 29, 44, 45, 90, 91, 120}, {}, 0,
         [](LibraryRecord& r) { setWordTags(r, r.tags.contains("edge") ? QStringList{"poem"} : QStringList{"edge", "Travel"}); },
         true},
        {"tags alone changed: a tag renamed into one the rows carry", {30, 31, 32, 60, 100}, {}, 0,
         [](LibraryRecord& r) { setWordTags(r, {"travel", "Work"}); }, true},
        {"tags alone changed: renamed back", {26, 27, 28, 29, 44, 45, 90, 91, 120}, {}, 0,
         [](LibraryRecord& r) { setWordTags(r, {"ÉTÉ"}); }, true},
        {"deleted", {}, {0, 17, 18, 149}, 0, {}},
        {"captured", {}, {}, 3, {}},
        {"deleted and changed", {3}, {9, 10}, 1, [](LibraryRecord& r) { setWordTitle(r, QStringLiteral("zebra")); }},
    };
    const QStringList queries = {"", "e", "edge", "kube", "zebra", "edge-c", "travel", "newt", "zed", "café"};

    LibraryListCache cache;
    const auto positionOf = [&lib](const QUuid& id) -> std::optional<qsizetype> {
        for (qsizetype i = 0; i < lib.records.size(); ++i) {
            if (lib.records[i].id == id)
                return i;
        }
        return std::nullopt;
    };
    cache.setIndex(LibraryWordIndex::build(lib.records, lib.texts), lib.records, positionOf, {});
    LibraryListCounts counts;
    LibraryQueryState selectionState;
    selectionState.selection = S::category("code");
    counts.count(lib.records);
    counts.countSelection(lib.records, selectionState);
    counts.setTagStats(LibraryLists::tagStats(lib.records));
    // The same counts for a tag selection, which its rows' tags decide.
    LibraryListCounts tagCounts;
    LibraryQueryState tagState;
    tagState.selection = S::tag("edge");
    tagCounts.count(lib.records);
    tagCounts.countSelection(lib.records, tagState);
    tagCounts.setTagStats(LibraryLists::tagStats(lib.records));
    // "Design" differs from the rows' "design" only in case, and "zzz" is a name added by hand
    // beside those in the word lists, so the lists have to merge the one and add the other.
    const QSet<QString> manual = {"Design", "zzz"};

    int added = 0;
    QSet<QUuid> unindexed;
    for (const WordStep& step : steps) {
        SCOPED_TRACE(step.what);
        // Warm the cache on the list the step changes.
        for (const LibraryQueryState& state : wordStates())
            (void)cache.displayed(lib.records, state, lib.texts);
        // Taken before the change because retag() needs the tags a row had as well as those it has
        // now.
        QList<QStringList> tagsBefore;
        for (qsizetype at : step.replace) {
            tagsBefore.append(lib.records[at].tags);
            // A record is taken out of the counts as it was and put back after the change as it
            // is. Taking it out later would subtract values that were never added. Steps that
            // change only tags skip this and use retag() for the difference.
            if (!step.retag) {
                counts.add(lib.records[at], -1);
                tagCounts.add(lib.records[at], -1);
            }
        }
        for (qsizetype at : step.remove) {
            counts.add(lib.records[at], -1);
            tagCounts.add(lib.records[at], -1);
        }
        for (qsizetype at : step.replace)
            step.change(lib.records[at]);
        for (int n = 0; n < step.add; ++n)
            lib.records.append(test::variedRecord(wordWords(), 1000 + added++));
        QSet<QUuid> gone;
        for (qsizetype at : step.remove)
            gone.insert(lib.records[at].id);
        // Rows are remembered by id, as removals shift their positions. In the last step the
        // captured row is appended at 149 and stands at 147 once rows 9 and 10 are gone.
        QList<QUuid> changedIds;
        for (qsizetype at : step.replace)
            changedIds.append(lib.records[at].id);
        for (int n = 0; n < step.add; ++n)
            changedIds.append(lib.records[lib.records.size() - 1 - n].id);
        QHash<QUuid, qsizetype> positions;
        if (!gone.isEmpty())
            LibraryRowsUpdate::removeRows(lib.records, positions, gone);
        QList<qsizetype> changed;
        for (const QUuid& id : changedIds)
            changed.append(*positionOf(id));
        if (step.retag) {
            for (qsizetype i = 0; i < changed.size(); ++i) {
                counts.retag(lib.records[changed[i]], tagsBefore[i]);
                tagCounts.retag(lib.records[changed[i]], tagsBefore[i]);
            }
            // The removed positions count in the rows before the step, the changed ones in the
            // rows after it. Retagged rows go in the fourth argument and the third stays empty, so
            // that the cache knows that nothing but their tags differs.
            cache.rowsChanged(lib.records, step.remove, {}, changed);
        } else {
            for (qsizetype at : std::as_const(changed)) {
                counts.add(lib.records[at], 1);
                tagCounts.add(lib.records[at], 1);
            }
            cache.rowsChanged(lib.records, step.remove, changed);
        }
        // Changed rows are tested on their own texts until the next build.
        for (const QUuid& id : changedIds)
            unindexed.insert(id);
        // Rows that were deleted are no longer there to be tested, so they leave the expected set.
        // Rows changed in earlier steps stay in it, since no new index is built between steps.
        unindexed.subtract(gone);
        EXPECT_EQ(cache.unindexedRows(), unindexed.size());

        expectSearchesOfAllRows(cache, lib, queries);
        // The counts give what the whole rows give, or leave the list to them.
        qint64 live = 0, favourites = 0, archived = 0;
        for (const LibraryRecord& r : std::as_const(lib.records)) {
            live += r.isLive();
            favourites += r.isLive() && r.isFavorite;
            archived += r.isArchived;
        }
        EXPECT_EQ(counts.all(), live);
        EXPECT_EQ(counts.favorites(), favourites);
        EXPECT_EQ(counts.archive(), archived);
        EXPECT_EQ(counts.captureTypes(), LibraryLists::captureTypeCounts(lib.records));
        EXPECT_EQ(counts.tagStats(), LibraryLists::tagStats(lib.records));
        EXPECT_EQ(tagCounts.tagStats(), LibraryLists::tagStats(lib.records));
        EXPECT_EQ(tagCounts.all(), live);
        EXPECT_EQ(tagCounts.captureTypes(), LibraryLists::captureTypeCounts(lib.records));
        const QList<qsizetype> tagBase = LibraryQuery::baseSelection(lib.records, tagState);
        if (const std::optional<QStringList> categories = tagCounts.toolbarCategories()) {
            EXPECT_EQ(*categories, LibraryLists::toolbarCategories(lib.records, tagBase));
        }
        ASSERT_TRUE(tagCounts.toolbarSources().has_value());
        EXPECT_EQ(*tagCounts.toolbarSources(), LibraryLists::toolbarSources(lib.records, tagBase));
        // An empty optional means the counts leave the list to the rows, which is allowed, so only
        // a list that was made is compared. Where one has to be made, has_value() is checked
        // separately.
        const auto expectList = [](const auto& fromCounts, const auto& fromRows, const char* name) {
            if (fromCounts) {
                EXPECT_EQ(*fromCounts, fromRows) << name;
            }
        };
        // Once Café is a category in both normal forms, the list is left to
        // the rows, and says so.
        QSet<QString> liveCategories;
        for (const LibraryRecord& r : std::as_const(lib.records)) {
            if (r.isLive())
                liveCategories.insert(r.category);
        }
        const bool bothForms = liveCategories.contains("Café") && liveCategories.contains("Cafe\u0301");
        EXPECT_EQ(counts.categories(manual).has_value(), !bothForms);
        expectList(counts.categories(manual), LibraryLists::categories(lib.records, manual), "categories");
        expectList(counts.sources(manual), LibraryLists::sources(lib.records, manual), "sources");
        EXPECT_TRUE(counts.sources(manual).has_value());
        const QList<qsizetype> base = LibraryQuery::baseSelection(lib.records, selectionState);
        expectList(counts.toolbarCategories(), LibraryLists::toolbarCategories(lib.records, base), "toolbar categories");
        expectList(counts.toolbarSources(), LibraryLists::toolbarSources(lib.records, base), "toolbar sources");
        EXPECT_TRUE(counts.toolbarSources().has_value());
        expectList(counts.categorySectionSources(),
                   LibraryLists::categorySectionSources(lib.records, selectionState.selection), "section sources");
        EXPECT_TRUE(counts.categorySectionSources().has_value());
        expectList(counts.screenshotSources(), LibraryLists::screenshotSources(lib.records), "screenshot sources");
    }
}

TEST(LibraryWordIndexTest, CountedListsWithoutLikeNamesComeFromTheCounts)
{
    // Names with no two alike: every list is made from the counts, equal to
    // the one made from the rows.
    QList<LibraryRecord> records;
    const QStringList categories = {"code", "web", "Design", "écrire", ""};
    const QStringList sources = {"Terminal", "Unknown", "Éditeur", "unknown"};
    for (int i = 0; i < 40; ++i) {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = QStringLiteral("p%1").arg(i);
        p.category = categories[i % categories.size()];
        p.sourceApp = sources[i % sources.size()];
        // Rows 0, 6, 12 and so on are screenshots and rows 0, 9, 18, 27 and 36 are archived, so 0,
        // 18 and 36 are both and the lists meet archived rows of either type.
        p.captureTypeRaw = i % 6 == 0 ? QStringLiteral("screenshot") : QStringLiteral("text");
        p.isArchived = i % 9 == 0;
        p.createdAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        records.append(LibraryRecord::from(p, {}));
    }
    const QSet<QString> manual = {"CODE", "Zebra", "zebra", "écrire"};
    LibraryListCounts counts;
    counts.count(records);
    for (const S& selection : {S::all(), S::source("Terminal"), S::category("web"), S::archive()}) {
        SCOPED_TRACE(int(selection.kind()));
        LibraryQueryState state;
        state.selection = selection;
        // The rows are counted once before the loop. Only the part that depends on the selection
        // is counted again, and nothing of the selection before may remain in it.
        counts.countSelection(records, state);
        const QList<qsizetype> base = LibraryQuery::baseSelection(records, state);
        // An optional compared with a list is unequal when it is empty, so these checks also prove
        // that the counts did make the list.
        EXPECT_EQ(counts.toolbarCategories(), LibraryLists::toolbarCategories(records, base));
        EXPECT_EQ(counts.toolbarSources(), LibraryLists::toolbarSources(records, base));
        EXPECT_EQ(counts.categorySectionSources(), LibraryLists::categorySectionSources(records, selection));
        EXPECT_EQ(counts.sourceSectionCategories(), LibraryLists::sourceSectionCategories(records, selection));
    }
    // Two manual names alike ignoring case: one of them is listed, as the
    // rows list it.
    const std::optional<QList<LibraryLists::Named>> listed = counts.categories(manual);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, LibraryLists::categories(records, manual));
    EXPECT_EQ(counts.sources(manual), LibraryLists::sources(records, manual));
    EXPECT_EQ(counts.screenshotCategories(), LibraryLists::screenshotCategories(records));
    EXPECT_EQ(counts.screenshotSources(), LibraryLists::screenshotSources(records));
}

TEST(LibraryWordIndexTest, SearchesThroughRowsOfSeveralPartsGiveTheFullRecompute)
{
    // Enough rows that a search tests them in parts on several threads,
    // with and without the word index, and narrowing the last answer.
    const test::VariedLibrary lib = makeWordLibrary(40'000);
    // The smaller tests find a row by going through all of them. With 40,000 rows that would be
    // slow for each id looked up, so the positions are put in a map first; the rows do not change
    // afterwards.
    QHash<QUuid, qsizetype> positions;
    for (qsizetype i = 0; i < lib.records.size(); ++i)
        positions.insert(lib.records[i].id, i);
    const auto positionOf = [&positions](const QUuid& id) -> std::optional<qsizetype> {
        const auto it = positions.constFind(id);
        return it == positions.cend() ? std::nullopt : std::optional<qsizetype>(*it);
    };
    // "e", "ed", "edge" and "edge c" each extend the one before, so the last matches can be
    // narrowed. "caf" starts anew, "s, then" spans punctuation, and the empty text at the end goes
    // back to the whole list.
    const QStringList queries = {"e", "ed", "edge", "edge c", "caf", "cafe\u0301", "s, then", "x*3", "ß", ""};
    for (const bool withIndex : {false, true}) {
        SCOPED_TRACE(withIndex ? "word index" : "no word index");
        LibraryListCache cache;
        if (withIndex)
            cache.setIndex(LibraryWordIndex::build(lib.records, lib.texts), lib.records, positionOf, {});
        for (const S& selection : {S::all(), S::tag("edge")}) {
            for (const QString& typed : queries) {
                LibraryQueryState state;
                state.selection = selection;
                state.searchText = typed;
                const QList<qsizetype> expected = LibraryQuery::displayed(lib.records, state, lib.texts);
                ASSERT_EQ(cache.displayed(lib.records, state, lib.texts), expected)
                    << "search '" << typed.toStdString() << "'";
            }
        }
        // A cancelled search answers nothing, and the next one is whole.
        std::atomic<bool> cancel{true};
        // The same cache is asked twice for the same text. The empty answer of the cancelled
        // search must not be kept as the matches for "edge", or the second call would return it.
        LibraryQueryState state;
        state.searchText = QStringLiteral("edge");
        EXPECT_TRUE(cache.displayed(lib.records, state, lib.texts, &cancel).isEmpty());
        EXPECT_EQ(cache.displayed(lib.records, state, lib.texts),
                  LibraryQuery::displayed(lib.records, state, lib.texts));
    }
}
