#include "core/librarywindow/LibraryListCache.h"
#include "core/librarywindow/LibraryRows.h"
#include "core/librarywindow/LibraryText.h"
#include "core/tags/TagDisplayNames.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// A varied library: ties in every sort key, every capture type, archived
// and favourite prompts, diacritics, and texts only some prompts have.
struct Library {
    QList<LibraryRecord> records;
    LibrarySearchTexts texts;
};

Library makeLibrary()
{
    static const QStringList titles = {"Deploy notes", "Résumé draft", "edge case list", "Edgar's poem", "plain",
                                       "Cafe\u0301 menu", "EDGE detection", "release plan"};
    static const QStringList categories = {"code", "web", "design"};
    static const QStringList sources = {"Terminal", "Editor", "Browser", "Unknown"};
    static const QStringList tagWords = {"travel", "Work", "edge", "ÉTÉ"};
    static const QList<PromptCaptureType> types = {PromptCaptureType::text, PromptCaptureType::textWithScreenshot,
                                                   PromptCaptureType::screenshot};
    Library lib;
    for (int i = 0; i < 120; ++i) {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = titles[i % titles.size()] + QStringLiteral(" %1").arg(i % 17);
        p.category = categories[i % categories.size()];
        p.sourceApp = sources[(i / 3) % sources.size()];
        p.captureTypeRaw = rawValue(types[(i / 2) % types.size()]);
        p.isFavorite = i % 5 == 0;
        p.isArchived = i % 11 == 0;
        // Few distinct times, ratings and counts: many full ties.
        p.createdAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs((i % 9) * 60);
        p.rating = i % 4;
        p.clickCount = i % 3;
        if (i % 7 == 0)
            p.ocrText = QStringLiteral("INVOICE edge %1").arg(i);
        QStringList tags;
        for (int t = 0; t < i % 3; ++t)
            tags.append(tagWords[(i + t) % tagWords.size()]);
        lib.records.append(LibraryRecord::from(p, tags));
        if (i % 2 == 0)
            lib.texts.text.insert(p.id, LibraryText::searchForm(QStringLiteral("Body %1: the edge case of caf\u00e9s").arg(i)));
        if (i % 13 == 0)
            lib.texts.annotation.insert(p.id, LibraryText::searchForm(QStringLiteral("sunset over the edge")));
    }
    return lib;
}

QList<LibraryQueryState> baseStates()
{
    using S = LibrarySelection;
    using T = PromptCaptureType;
    QList<LibraryQueryState> out;
    const QList<S> selections = {S::all(), S::favorites(), S::archive(), S::category("code"), S::source("Editor"),
                                 S::tag("travel"), S::tag("edge", T::textWithScreenshot), S::captureType(T::text),
                                 S::captureType(T::screenshot)};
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
    const Library lib = makeLibrary();
    LibraryListCache cache;
    for (const LibraryQueryState& base : baseStates()) {
        for (const bool withMeaning : {false, true}) {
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
    const Library lib = makeLibrary();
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
            if (typed.trimmed().isEmpty())
                continue;
            // Every word match stays, in its order; what joins is a meaning result.
            qsizetype next = 0;
            for (qsizetype i : joined) {
                if (next < words.size() && words[next] == i)
                    ++next;
                else
                    ASSERT_TRUE(meaning.contains(lib.records[i].id)) << typed.toStdString();
            }
            ASSERT_EQ(next, words.size()) << typed.toStdString();
            // The meaning results going again leaves the word matches alone.
            state.semanticResults.clear();
            ASSERT_EQ(cache.displayed(lib.records, state, lib.texts), words) << typed.toStdString();
        }
    }
}

TEST(LibraryListCacheTest, NewTextsCountAfterInvalidate)
{
    Library lib = makeLibrary();
    LibraryListCache cache;
    LibraryQueryState state;
    state.searchText = QStringLiteral("kuber");
    EXPECT_TRUE(cache.displayed(lib.records, state, lib.texts).isEmpty());
    state.searchText = QStringLiteral("kubernetes");
    EXPECT_TRUE(cache.displayed(lib.records, state, lib.texts).isEmpty());

    // A file text indexed later; the narrowed search must not miss it.
    lib.texts.text.insert(lib.records[1].id, LibraryText::searchForm(QStringLiteral("Kubernetes cluster")));
    cache.invalidate();
    EXPECT_EQ(cache.displayed(lib.records, state, lib.texts), QList<qsizetype>{1});

    // Rows read again: a new title is found and the base list follows.
    lib.records[2].title = QStringLiteral("kubernetes howto");
    lib.records[2].foldedTitle = LibraryText::searchForm(lib.records[2].title);
    lib.records[3].isArchived = true;
    cache.invalidate();
    state.searchText.clear();
    EXPECT_EQ(cache.displayed(lib.records, state, lib.texts), LibraryQuery::displayed(lib.records, state, lib.texts));
    state.searchText = QStringLiteral("kubernetes");
    EXPECT_EQ(cache.displayed(lib.records, state, lib.texts), LibraryQuery::displayed(lib.records, state, lib.texts));
    EXPECT_EQ(cache.displayed(lib.records, state, lib.texts).size(), 2);
}

TEST(LibraryRowsTest, RowsEqualThoseMadeOnePromptAtATime)
{
    const QDateTime when(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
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
    prompts[2].tagsStorage = QStringLiteral("alpha\n\nBeta");
    prompts[3].tagsRelation = {tag("work", {{"de", "Arbeit"}}), tag("WORK", {{"de", "ARBEIT"}})};
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ru")}) {
        const QList<LibraryRecord> rows = LibraryRows(language).rows(prompts);
        ASSERT_EQ(rows.size(), prompts.size());
        for (qsizetype i = 0; i < prompts.size(); ++i) {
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
