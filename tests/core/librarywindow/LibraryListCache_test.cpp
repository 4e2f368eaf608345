/*
 * Holds LibraryListCache to one rule: whatever it reuses from earlier answers, displayed must give
 * the same positions in the same order as LibraryQuery::displayed, which works from the rows
 * alone. Most tests therefore keep one cache through a series of queries or row changes and
 * compare after each step. The cache does not watch the rows, so every edit is followed by a call
 * that reports it, such as rowsChanged, searchTextsChanged or invalidate, before the next query.
 * Later tests check how many rows a search would go through, and that rows made in bulk equal
 * those made singly.
 */
#include "core/librarywindow/LibraryListCache.h"
#include "core/librarywindow/LibraryRows.h"
#include "core/librarywindow/LibraryText.h"
#include "core/tags/TagDisplayNames.h"
#include "support/VariedLibrary.h"

#include <functional>
#include <optional>
#include <string>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// A varied library, with diacritics.
test::VariedLibrary makeLibrary()
{
    // One title spells its accent as a separate combining mark while others use composed letters,
    // so a search has to bring both spellings to one form to find them alike.
    static const test::VariedWords words{
        .titles = {"Deploy notes", "Résumé draft", "edge case list", "Edgar's poem", "plain", "Cafe\u0301 menu",
                   "EDGE detection", "release plan"},
        .categories = {"code", "web", "design"},
        .sources = {"Terminal", "Editor", "Browser", "Unknown"},
        .tags = {"travel", "Work", "edge", "ÉTÉ"},
        .tagCycle = 3,
        .bareTitleCycle = 0,
        .recognisedText = QStringLiteral("INVOICE edge %1"),
        .text = [](int i) { return QStringLiteral("Body %1: the edge case of caf\u00e9s").arg(i); },
    };
    // 120 prompts give positions 0 to 119; the tests below pick rows by fixed position and count
    // on there being that many.
    return test::variedLibrary(words, 120);
}

QList<LibraryQueryState> baseStates()
{
    using S = LibrarySelection;
    using T = PromptCaptureType;
    QList<LibraryQueryState> out;
    const QList<S> selections = {S::all(), S::favorites(), S::archive(), S::category("code"), S::source("Editor"),
                                 S::tag("travel"), S::tag("edge", T::textWithScreenshot), S::captureType(T::text),
                                 S::captureType(T::screenshot)};
    // Every selection is paired with every sort order, since the cache keeps a sorted list for the
    // selection and a wrong reuse may show in one order only.
    for (const S& selection : selections) {
        for (PromptSort sort : allPromptSorts()) {
            LibraryQueryState s;
            s.selection = selection;
            s.sort = sort;
            out.append(s);
        }
    }
    LibraryQueryState filtered;
    filtered.selectedCategory = QStringLiteral("web");
    out.append(filtered);
    // The category set above stays, so this second state filters by category and source together.
    filtered.selectedSource = QStringLiteral("Browser");
    out.append(filtered);
    LibraryQueryState section;
    section.selection = S::captureType(T::screenshot);
    section.screenshotSourceFilter = QStringLiteral("Browser");
    out.append(section);
    return out;
}

// Typing, extending, deleting, replacing and clearing, as a user does.
const QStringList kKeystrokes = {"e", "ed", "edg", "edge", "edge ", "edge c", "edge", "ed", "x", "",
                                 "caf", "café", "CAFÉ", "cafe\u0301", "cafe", "résumé", "  ", "invoice", "sun"};

} // namespace

TEST(LibraryListCacheTest, GivesTheFullRecomputeForEveryStateAndKeystroke)
{
    const test::VariedLibrary lib = makeLibrary();
    LibraryListCache cache;
    // One cache serves all the states in turn, so each change of selection, sort or filter also
    // checks that nothing of the previous state's list leaks into the next.
    for (const LibraryQueryState& base : baseStates()) {
        for (const bool withMeaning : {false, true}) {
            // The keystrokes run in order because each answer may build on the one before: from
            // \"edg\" to \"edge\" the last matches can be narrowed, from \"edge\" back to \"ed\"
            // rows have to come back, and \"x\" shares nothing with the text before it.
            for (const QString& typed : kKeystrokes) {
                LibraryQueryState state = base;
                state.searchText = typed;
                if (withMeaning) // some inside the selection, some outside, in no order
                    state.semanticResults = {lib.records[40].id, lib.records[3].id, lib.records[77].id,
                                             lib.records[4].id, lib.records[9].id};
                const QList<qsizetype> expected = LibraryQuery::displayed(lib.records, state, lib.texts);
                ASSERT_EQ(cache.displayed(lib.records, state, lib.texts), expected)
                    << "selection " << int(base.selection.kind()) << " sort " << rawValue(base.sort).toStdString()
                    << " search '" << typed.toStdString() << "' meaning " << withMeaning;
            }
        }
    }
}

TEST(LibraryListCacheTest, MeaningResultsJoinTheWordMatchesOfTheSameText)
{
    // As the window sees it: the word matches of a keystroke first, then the
    // same text again once its meaning results are in.
    const test::VariedLibrary lib = makeLibrary();
    const QList<QUuid> meaning = {lib.records[40].id, lib.records[3].id, lib.records[77].id, lib.records[4].id,
                                  lib.records[9].id, lib.records[118].id};
    LibraryListCache cache;
    for (const LibraryQueryState& base : baseStates()) {
        for (const QString& typed : kKeystrokes) {
            LibraryQueryState state = base;
            state.searchText = typed;
            const QList<qsizetype> words = cache.displayed(lib.records, state, lib.texts);
            ASSERT_EQ(words, LibraryQuery::displayed(lib.records, state, lib.texts)) << typed.toStdString();
            state.semanticResults = meaning;
            const QList<qsizetype> joined = cache.displayed(lib.records, state, lib.texts);
            ASSERT_EQ(joined, LibraryQuery::displayed(lib.records, state, lib.texts)) << typed.toStdString();
            // Without search words the first answer is the whole selected list, so there are no
            // word matches to tell apart from meaning results.
            if (typed.trimmed().isEmpty())
                continue;
            // Every word match stays, in its order; what joins is a meaning result.
            qsizetype next = 0;
            // Walks both lists at once. With words {3, 9} and joined {3, 4, 9}, row 3 moves next
            // on, row 4 has to be a meaning result, and row 9 moves next on again.
            for (qsizetype i : joined) {
                if (next < words.size() && words[next] == i)
                    ++next;
                else
                    ASSERT_TRUE(meaning.contains(lib.records[i].id)) << typed.toStdString();
            }
            // A word match that was dropped or put out of order would stop next short of the end.
            ASSERT_EQ(next, words.size()) << typed.toStdString();
            // The meaning results going again leaves the word matches alone.
            state.semanticResults.clear();
            ASSERT_EQ(cache.displayed(lib.records, state, lib.texts), words) << typed.toStdString();
        }
    }
}

TEST(LibraryListCacheTest, NewTextsCountAfterInvalidateOrNewSearchTexts)
{
    // Texts made again keep the sorted list; rows read again drop it too.
    for (const bool wholesale : {true, false}) {
        SCOPED_TRACE(wholesale ? "invalidate" : "search texts changed");
        const auto textsChanged = [wholesale](LibraryListCache& cache) {
            if (wholesale)
                cache.invalidate();
            else
                cache.searchTextsChanged();
        };
        test::VariedLibrary lib = makeLibrary();
        LibraryListCache cache;
        LibraryQueryState state;
        state.searchText = QStringLiteral("kuber");
        // Both searches find nothing, which leaves an empty answer to narrow. If it outlived the
        // change of texts below, the same search would look through no rows and stay empty.
        EXPECT_TRUE(cache.displayed(lib.records, state, lib.texts).isEmpty());
        state.searchText = QStringLiteral("kubernetes");
        EXPECT_TRUE(cache.displayed(lib.records, state, lib.texts).isEmpty());

        // A file text indexed later; the narrowed search must not miss it.
        lib.texts.text.insert(lib.records[1].id, LibraryText::searchForm(QStringLiteral("Kubernetes cluster")));
        // The texts are edited first and reported second; the next query then has to look at every
        // listed row again, not at the empty answer.
        textsChanged(cache);
        EXPECT_EQ(cache.displayed(lib.records, state, lib.texts), QList<qsizetype>{1});
        state.searchText.clear();
        EXPECT_EQ(cache.displayed(lib.records, state, lib.texts),
                  LibraryQuery::displayed(lib.records, state, lib.texts));

        // The row edits below need the sorted list dropped as well, and only invalidate does that;
        // searchTextsChanged keeps it.
        if (!wholesale)
            continue;
        // Rows read again: a new title is found and the base list follows.
        lib.records[2].title = QStringLiteral("kubernetes howto");
        // The folded title is a stored copy, so it has to be made again by hand whenever the title
        // changes, or searches would go on using the old one.
        lib.records[2].foldedTitle = LibraryText::searchForm(lib.records[2].title);
        lib.records[3].isArchived = true;
        cache.invalidate();
        EXPECT_EQ(cache.displayed(lib.records, state, lib.texts),
                  LibraryQuery::displayed(lib.records, state, lib.texts));
        state.searchText = QStringLiteral("kubernetes");
        EXPECT_EQ(cache.displayed(lib.records, state, lib.texts),
                  LibraryQuery::displayed(lib.records, state, lib.texts));
        // Row 1 matches by its file text and row 2 by its new title.
        EXPECT_EQ(cache.displayed(lib.records, state, lib.texts).size(), 2);
    }
}

TEST(LibraryListCacheTest, ManyRowsChangedInPlaceGiveTheFullRecompute)
{
    // Each case changes the rows at positions `step` apart from `first`,
    // some named twice, and may remove some rows first.
    struct Case {
        // Positions first, first + step and so on are changed while they lie within the rows. A
        // first of 1000 is past the end and changes none, and a step of 1000 changes the first row
        // alone.
        int first;
        int step;
        bool removeSome;
    };
    // One row alone (a rename) and removals alone (a delete) too; each
    // case runs twice on one cache, the shown list still holding the base
    // from before, as the window's list does.
    const Case cases[] = {{0, 1, false},  {3, 2, false},    {5, 7, true},    {1, 3, true},
                          {119, 1, false}, {57, 1000, false}, {1000, 1, true}, {0, 1000, true}};
    for (const Case& c : cases) {
        for (const LibraryQueryState& state : baseStates()) {
            test::VariedLibrary lib = makeLibrary();
            LibraryListCache cache;
            QList<qsizetype> shown = cache.displayed(lib.records, state, lib.texts);
            ASSERT_EQ(shown, LibraryQuery::displayed(lib.records, state, lib.texts));
            for (int round = 0; round < 2; ++round) {
                QList<qsizetype> removed;
                if (c.removeSome) {
                    // Positions in ascending order, counted in the rows as they are before
                    // anything is removed: 2, 50, 51 and 118 in the first round, with 114 as the
                    // last one in the second.
                    for (qsizetype at : {qsizetype(2), qsizetype(50), qsizetype(51), lib.records.size() - 2})
                        removed.append(at);
                    // Removes from the back so that the positions still to come stay valid; taking
                    // out 50 first would move row 51 to 50 and the next removal would hit the
                    // wrong row.
                    for (auto it = removed.crbegin(); it != removed.crend(); ++it)
                        lib.records.removeAt(*it);
                }
                QList<qsizetype> changed;
                for (qsizetype at = c.first; at < lib.records.size(); at += c.step) {
                    LibraryRecord& r = lib.records[at];
                    // New sort keys, new tags, in and out of the selections.
                    r.createdAt = r.createdAt.addSecs((at % 5) * 97 - 200);
                    r.rating = (r.rating + at) % 5;
                    // Flipped, not set, so a row that joins the favourites in one round leaves
                    // them in the other, provided it keeps its position.
                    r.isFavorite = !r.isFavorite;
                    r.isArchived = at % 4 == 0;
                    r.tags = at % 2 ? QStringList{"travel"} : QStringList{};
                    // The folded tags are stored beside the tags and have to be rebuilt with them,
                    // or the row would contradict itself.
                    r.foldedTags.clear();
                    for (const QString& t : std::as_const(r.tags))
                        r.foldedTags.append(LibraryText::searchForm(t));
                    changed.append(at);
                    // Every third position is named twice, since a caller may report the same row
                    // more than once; it must still be listed at most once.
                    if (at % 3 == 0)
                        changed.append(at);
                }
                // The rows are already in their new shape here. The removed positions count in the
                // old rows and the changed ones in the new: after 2 is removed, the old row 3 is
                // reported as 2.
                cache.rowsChanged(lib.records, removed, changed);
                shown = cache.displayed(lib.records, state, lib.texts);
                ASSERT_EQ(shown, LibraryQuery::displayed(lib.records, state, lib.texts))
                    << "case " << c.first << "/" << c.step << " round " << round << " selection "
                    << int(state.selection.kind()) << " sort " << rawValue(state.sort).toStdString();
            }
        }
    }
}

TEST(LibraryListCacheTest, RowsRetaggedInPlaceGiveTheFullRecompute)
{
    // Rows whose tags alone change (a tag renamed or deleted), some joining
    // or leaving a tag selection, alone or beside rows changed otherwise;
    // each case runs twice on one cache.
    struct Case {
        const char* what;
        // Small steps touch many rows at once, and a step of 1 touches the whole library, so both
        // few and many rows moving in or out of a tag selection are covered.
        int step; // every step-th row is retagged
        QStringList tags; // their new tags; the first round gives them, the second takes them off
        QList<qsizetype> replaced; // rows whose sort keys change too
    };
    const Case cases[] = {
        {"a tag given to many rows", 3, {"travel"}, {}},
        {"a tag renamed into one others carry", 4, {"edge", "Work"}, {}},
        {"every row retagged", 1, {"ÉTÉ"}, {}},
        {"retagged beside rows that move", 5, {"travel"}, {1, 64, 65}},
    };
    for (const Case& c : cases) {
        for (const LibraryQueryState& state : baseStates()) {
            test::VariedLibrary lib = makeLibrary();
            LibraryListCache cache;
            QList<qsizetype> shown = cache.displayed(lib.records, state, lib.texts);
            for (int round = 0; round < 2; ++round) {
                QList<qsizetype> retagged;
                // The second round starts one row later, so with a step of 3 it clears the tags of
                // rows 1, 4, 7 and so on, while rows 0, 3, 6 keep what the first round gave them.
                for (qsizetype at = round; at < lib.records.size(); at += c.step) {
                    // Keeps the two lists apart, so that a row whose sort keys change is not also
                    // reported as only retagged. In the last case this skips row 65 in the first
                    // round and row 1 in the second.
                    if (c.replaced.contains(at))
                        continue;
                    LibraryRecord& r = lib.records[at];
                    r.tags = round == 0 ? c.tags : QStringList{};
                    r.foldedTags.clear();
                    for (const QString& t : std::as_const(r.tags))
                        r.foldedTags.append(LibraryText::searchForm(t));
                    retagged.append(at);
                }
                QList<qsizetype> changed;
                for (qsizetype at : c.replaced) {
                    LibraryRecord& r = lib.records[at];
                    r.rating = (r.rating + 3) % 5;
                    r.clickCount += 2;
                    r.createdAt = r.createdAt.addSecs(-3600);
                    changed.append(at);
                }
                // The fourth argument names rows that keep their sort keys and so their order
                // among each other; they may still enter or leave a tag selection. Rows that may
                // move go in the third.
                cache.rowsChanged(lib.records, {}, changed, retagged);
                shown = cache.displayed(lib.records, state, lib.texts);
                ASSERT_EQ(shown, LibraryQuery::displayed(lib.records, state, lib.texts))
                    << c.what << " round " << round << " selection " << int(state.selection.kind()) << " sort "
                    << rawValue(state.sort).toStdString();
                // Searches read the tags too, so the new ones must be found and the old ones no
                // longer match. None of these words contains the one before it, so each search
                // starts from the selected list.
                LibraryQueryState searched = state;
                for (const QString& typed : {QStringLiteral("trav"), QStringLiteral("été"), QStringLiteral("e")}) {
                    searched.searchText = typed;
                    ASSERT_EQ(cache.displayed(lib.records, searched, lib.texts),
                              LibraryQuery::displayed(lib.records, searched, lib.texts))
                        << c.what << " round " << round << " search " << typed.toStdString();
                }
                (void)cache.displayed(lib.records, state, lib.texts);
            }
        }
    }
}

TEST(LibraryListCacheTest, NewRowsAloneOrWithChangedRowsGiveTheFullRecompute)
{
    // New prompts join at the end of the rows (a capture), alone or with
    // rows changed in place; each case runs twice on one cache. Sort keys of
    // the new rows: the newest, a full tie with a row already there, the oldest.
    struct Case {
        const char* what;
        // New rows are appended to the end, so the positions of the rows already there do not
        // shift.
        int added;
        QList<qsizetype> changed; // positions among the rows already there
    };
    const Case cases[] = {
        {"one new prompt", 1, {}},
        {"three new prompts", 3, {}},
        {"a new prompt and two rows changed", 1, {0, 64}},
        {"rows changed, none new", 0, {7, 8}},
    };
    for (const Case& c : cases) {
        for (const LibraryQueryState& state : baseStates()) {
            test::VariedLibrary lib = makeLibrary();
            LibraryListCache cache;
            // The list as shown shares the sorted list; it must stay as it was.
            QList<qsizetype> shown = cache.displayed(lib.records, state, lib.texts);
            for (int round = 0; round < 2; ++round) {
                // Built from iterators to get a copy of its own. A plain QList copy shares its
                // data with shown, and a change made in place behind both would go unnoticed in
                // the comparison below.
                const QList<qsizetype> shownBefore(shown.cbegin(), shown.cend());
                const qsizetype before = lib.records.size();
                QList<qsizetype> changed;
                for (int k = 0; k < c.added; ++k) {
                    // Copies an existing row, rows 0, 13 and 26 in the first round and 1, 14 and
                    // 27 in the second. The copy with k = 1 keeps its creation time too, so it
                    // ties with its source in every sort key.
                    LibraryRecord r = lib.records[(k * 13 + round) % before];
                    r.id = QUuid::createUuid();
                    if (k % 3 == 0)
                        r.createdAt = QDateTime(QDate(2026, 6, 1), QTime(9, round), Qt::UTC);
                    else if (k % 3 == 2)
                        r.createdAt = QDateTime(QDate(2020, 1, 1), QTime(0, round), Qt::UTC);
                    // The source may be archived, and its copy has to count as an ordinary new
                    // prompt.
                    r.isArchived = false;
                    // The size before the append is the position the new row is about to get. New
                    // rows are reported through the same list as changed ones and are known by
                    // lying past the old end.
                    changed.append(lib.records.size());
                    lib.records.append(r);
                }
                for (qsizetype at : c.changed) {
                    // Shifted by the round, so the second round changes the neighbouring rows: 0
                    // and 64 first, then 1 and 65.
                    LibraryRecord& r = lib.records[at + round];
                    r.rating = (r.rating + 2) % 5;
                    r.clickCount += 3;
                    r.isFavorite = !r.isFavorite;
                    changed.append(at + round);
                }
                // The positions need not ascend: the new row is named before the older ones,
                // giving {120, 0, 64} in the first round of the third case.
                cache.rowsChanged(lib.records, {}, changed);
                EXPECT_EQ(shown, shownBefore) << c.what;
                shown = cache.displayed(lib.records, state, lib.texts);
                ASSERT_EQ(shown, LibraryQuery::displayed(lib.records, state, lib.texts))
                    << c.what << " round " << round << " selection " << int(state.selection.kind()) << " sort "
                    << rawValue(state.sort).toStdString();
            }
        }
    }
}

TEST(LibraryRowsTest, RowsEqualThoseMadeOnePromptAtATime)
{
    const QDateTime when(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // Every call makes a new id, so the travel tags of prompts 0 and 1 are two separate records
    // with the same name and translations.
    const auto tag = [&](const QString& canonical, TagEntity::Translations translations) {
        return TagEntity(QUuid::createUuid(), canonical, translations, when, {});
    };
    QList<PromptItem> prompts;
    for (int i = 0; i < 6; ++i) {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = i % 2 ? QStringLiteral("Crème brûlée %1").arg(i) : QStringLiteral("Plain %1").arg(i);
        p.sourceApp = i % 3 ? QStringLiteral("Éditeur") : QStringLiteral("Terminal");
        p.category = QStringLiteral("code");
        p.captureTypeRaw = i == 4 ? QStringLiteral("screenshot") : QStringLiteral("text");
        p.createdAt = when.addSecs(i);
        p.rating = i;
        p.clickCount = 10 - i;
        if (i == 3)
            p.ocrText = QStringLiteral("RÉSUMÉ total");
        prompts.append(p);
    }
    // Tag records with and without a name in the language, one the
    // dictionary knows, and names equal ignoring case that drop out.
    prompts[0].tagsRelation = {tag("travel", {{"en", "travel"}, {"de", "Reisen"}}), tag("Travel", {}),
                               tag("work", {{"de", "Arbeit"}})};
    prompts[1].tagsRelation = {tag("travel", {{"en", "travel"}, {"de", "Reisen"}}), tag("Été", {})};
    // This prompt has no tag records, only the stored text, whose empty line between the two names
    // must be treated alike by both ways of making rows.
    prompts[2].tagsStorage = QStringLiteral("alpha\n\nBeta");
    prompts[3].tagsRelation = {tag("work", {{"de", "Arbeit"}}), tag("WORK", {{"de", "ARBEIT"}})};
    // The tag records carry English and German names at most, so Russian checks the tags for which
    // the record itself offers no name in the language.
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ru")}) {
        const QList<LibraryRecord> rows = LibraryRows(language).rows(prompts);
        ASSERT_EQ(rows.size(), prompts.size());
        for (qsizetype i = 0; i < prompts.size(); ++i) {
            // The reference row, made from this prompt alone. The bulk rows must match it field by
            // field, even where prompts share tag names or sources.
            const LibraryRecord one = LibraryRecord::from(prompts[i], TagDisplayNames::tags(prompts[i], language));
            const LibraryRecord& r = rows[i];
            SCOPED_TRACE(QStringLiteral("%1 prompt %2").arg(language).arg(i).toStdString());
            EXPECT_EQ(r.id, one.id);
            EXPECT_EQ(r.title, one.title);
            EXPECT_EQ(r.sourceApp, one.sourceApp);
            EXPECT_EQ(r.captureType, one.captureType);
            EXPECT_EQ(r.tags, one.tags);
            EXPECT_EQ(r.foldedTags, one.foldedTags);
            EXPECT_EQ(r.foldedTitle, one.foldedTitle);
            EXPECT_EQ(r.foldedSource, one.foldedSource);
            EXPECT_EQ(r.foldedOcr, one.foldedOcr);
            EXPECT_EQ(r.ocrText, one.ocrText);
            EXPECT_EQ(r.createdAt, one.createdAt);
            EXPECT_EQ(r.rating, one.rating);
            EXPECT_EQ(r.clickCount, one.clickCount);
        }
    }
}

TEST(LibraryListCacheTest, AQueryNarrowsTheLastAnswerTakenFromACopyOnlyWhenItsSearchFormHoldsTheLastOne)
{
    const test::VariedLibrary lib = makeLibrary();
    const struct {
        const char* last;
        const char* next;
        // Narrowing is right only if each row that matches the next text also matched the last.
        // That holds when the next search form contains the last one, as \"edge\" contains
        // \"dge\"; \"edge  c\" with two spaces does not contain \"edge c\".
        bool narrows;
    } table[] = {
        {"ed", "edg", true}, // a longer word
        {"edge", "edge c", true}, // another word
        {"edge", "edge ", true},
        {"dge", "edge", true}, // a letter before it
        {"edge", "EDGE C", true}, // letter case folds away
        {"caf", "café", true},
        {"cafe", "cafe\u0301", false}, // composes to another letter
        {"cafe", "café", false},
        {"edg", "ed", false}, // a letter taken back
        {"edge", "edge", true}, // the same words again
        {"edge c", "edge  c", false},
        {"edge", "  ", false}, // no search form: every row
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.last) + " -> " + row.next);
        LibraryQueryState state;
        LibraryListCache cache;
        state.searchText = QString::fromUtf8(row.last);
        // Answered on a copy (as a worker does), which hands its matches back.
        LibraryListCache answered = cache;
        const QList<qsizetype> last = answered.displayed(lib.records, state, lib.texts);
        ASSERT_EQ(last, LibraryQuery::displayed(lib.records, state, lib.texts));
        // The copy's answer stays with the copy: the cache it was made from has nothing to narrow
        // until takeSearch hands the matches over.
        EXPECT_FALSE(cache.narrowedRows(state));
        cache.takeSearch(std::move(answered));
        state.searchText = QString::fromUtf8(row.next);
        // Gives the number of rows the next search would go through, which is the size of the last
        // answer, or no value when it cannot start from that answer.
        const std::optional<qsizetype> narrowed = cache.narrowedRows(state);
        EXPECT_EQ(narrowed.has_value(), row.narrows);
        if (narrowed) {
            EXPECT_EQ(*narrowed, last.size());
        }
        // Whether or not the search was narrowed, the rows it gives must be the same.
        EXPECT_EQ(cache.displayed(lib.records, state, lib.texts),
                  LibraryQuery::displayed(lib.records, state, lib.texts));
    }
}

TEST(LibraryListCacheTest, TakenMatchesNarrowNothingOnceTheRowsOrTheirTextsChanged)
{
    const test::VariedLibrary lib = makeLibrary();
    const struct {
        const char* what;
        // Each change reports something to the cache without touching the library itself; the
        // report alone has to make the taken matches unusable.
        std::function<void(LibraryListCache&)> change;
    } table[] = {
        {"texts added", [](LibraryListCache& c) { c.searchTextsAdded(); }},
        {"texts made again", [](LibraryListCache& c) { c.searchTextsChanged(); }},
        {"a row changed", [&lib](LibraryListCache& c) { c.rowsChanged(lib.records, {}, {3}); }},
        {"rows read again", [](LibraryListCache& c) { c.invalidate(); }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        LibraryQueryState state;
        state.searchText = QStringLiteral("ed");
        LibraryListCache cache;
        LibraryListCache answered = cache;
        answered.displayed(lib.records, state, lib.texts);
        cache.takeSearch(std::move(answered));
        state.searchText = QStringLiteral("edg");
        // Shows first that going from \"ed\" to \"edg\" does narrow, so that the refusal after the
        // change can only come from the change.
        ASSERT_TRUE(cache.narrowedRows(state));
        row.change(cache);
        EXPECT_FALSE(cache.narrowedRows(state));
    }
}

TEST(LibraryListCacheTest, ASearchGoesThroughFewRowsOnlyWhenItNarrowsAnAnswerOfFewMatches)
{
    const test::VariedLibrary lib = makeLibrary();
    const struct {
        const char* last;
        const char* next;
        bool meaning; // meaning results join the next answer
        // The limit, from the last answer's matches and the selected list's rows.
        std::function<qsizetype(qsizetype matches, qsizetype listed)> limit;
        // The limit is exclusive. A search that goes through m rows is fewer than m + 1 but not
        // fewer than m, and one that needs no rows is already fewer than 1.
        bool fewer;
    } table[] = {
        {"edge", "", false, [](qsizetype, qsizetype) { return 1; }, true}, // no search
        {"edge", "edge", false, [](qsizetype, qsizetype) { return 1; }, true}, // the same again
        {"edge", "edge c", false, [](qsizetype m, qsizetype) { return m + 1; }, true},
        {"edge", "edge c", false, [](qsizetype m, qsizetype) { return m; }, false},
        {"edge", "EDGE", false, [](qsizetype, qsizetype) { return 1; }, true}, // folds to the same
        {"edg", "ed", false, [](qsizetype, qsizetype l) { return l; }, false}, // every row again
        {"edg", "ed", false, [](qsizetype, qsizetype l) { return l + 1; }, true},
        {"edge", "plain", false, [](qsizetype m, qsizetype) { return m + 1; }, false}, // another word
        {"edge", "edge c", true, [](qsizetype m, qsizetype) { return m + 1; }, false}, // merged along the list
        {"edge", "edge c", true, [](qsizetype, qsizetype l) { return l + 1; }, true},
        {"edge", "edge", true, [](qsizetype, qsizetype l) { return l; }, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.last) + " -> " + row.next + (row.meaning ? " with meaning" : ""));
        LibraryListCache cache;
        LibraryQueryState state;
        state.searchText = QString::fromUtf8(row.last);
        const qsizetype matches = cache.displayed(lib.records, state, lib.texts).size();
        state.searchText.clear();
        // Counted through LibraryQuery and not through the cache, which would otherwise replace
        // its last answer with this unsearched list.
        const qsizetype listed = LibraryQuery::displayed(lib.records, state, lib.texts).size();
        ASSERT_GT(matches, 0);
        // The limits tell the cases apart only if the matches are fewer than the list: were both
        // counts equal, going through the whole list would also stay below m + 1.
        ASSERT_LT(matches, listed);
        state.searchText = QString::fromUtf8(row.next);
        if (row.meaning)
            state.semanticResults = {lib.records[3].id, lib.records[40].id};
        // Asked before displayed runs, because that call makes the next text the last answer and
        // the question would then be about a repeated search.
        EXPECT_EQ(cache.searchesFewerThan(state, row.limit(matches, listed)), row.fewer);
        // Whatever it goes through, the answer is the full one.
        EXPECT_EQ(cache.displayed(lib.records, state, lib.texts), LibraryQuery::displayed(lib.records, state, lib.texts));
    }
    // Another selection's list is not at hand.
    LibraryListCache cache;
    LibraryQueryState state;
    state.searchText = QStringLiteral("edge");
    cache.displayed(lib.records, state, lib.texts);
    state.selection = LibrarySelection::favorites();
    // Even a limit above the number of all rows gets a refusal, because the favourites would first
    // have to be picked out and sorted.
    EXPECT_FALSE(cache.searchesFewerThan(state, lib.records.size() + 1));
}
