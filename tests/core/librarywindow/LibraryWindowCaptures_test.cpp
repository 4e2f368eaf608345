/*
 * Runs captures into a library window that is already showing rows, and checks that its rows and
 * text indexes take them in correctly. Captures go through the service's store write hook to
 * LibraryRowsSource::writePrompts, which lets the source shared with the model learn of the new
 * prompt. The first test compares the model with a freshly made one after captures under several
 * sorts, selections and a filter, and counts whole loads. The second looks at the text index, also
 * while a copy of it is held elsewhere.
 */
#include "core/capture/CaptureFixture.h"

#include "core/library/LibraryToolbarState.h"
#include "core/librarywindow/LibraryRowsLoader.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "support/LibraryModelProbe.h"

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// A library the captures join: several categories and sources, favourites,
// an archived prompt, ratings and uses, dates before and after the captures'.
void seed(CaptureFixture& f)
{
    const struct {
        const char* title;
        const char* category;
        const char* source;
        bool favorite;
        bool archived;
        // Three ratings are 0 and four click counts are 1, so sorting by rating or use has ties to
        // settle.
        int rating;
        int clicks;
        int daysFromNow;
    } prompts[] = {
        {"Deploy notes", "code", "Terminal", false, false, 0, 1, -3},
        {"Grocery list", "food", "Notes", true, false, 4, 7, -2},
        {"Release checklist", "code", "Text Editor", false, false, 2, 1, -1},
        {"Old draft", "writing", "Text Editor", false, true, 0, 1, -30},
        {"Trip plan", "travel", "Text Editor", true, false, 0, 3, 2}, // dated after the captures
        {"Review comments", "writing", "Browser", false, false, 5, 1, -5},
    };
    for (const auto& s : prompts) {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = QString::fromUtf8(s.title);
        p.category = QString::fromUtf8(s.category);
        p.sourceApp = QString::fromUtf8(s.source);
        p.captureTypeRaw = rawValue(PromptCaptureType::text);
        p.isFavorite = s.favorite;
        p.isArchived = s.archived;
        p.rating = s.rating;
        p.clickCount = s.clicks;
        // The prompt dated two days ahead keeps a capture from simply going to the top under
        // newest first: it belongs below that one and above the rest.
        p.createdAt = QDateTime::currentDateTimeUtc().addDays(s.daysFromNow);
        p.textFilePath = f.files.saveText(p.title + QStringLiteral(" body"), p.id);
        ASSERT_TRUE(f.context().insertPrompt(p)) << f.context().lastError().toStdString();
    }
}

} // namespace

TEST(LibraryWindowCapturesTest, CapturesWithTheWindowShownListAndCountAsAWholeReadDoes)
{
    // The window's state while captures come in: selection, sort, filter.
    using S = LibrarySelection;
    const struct {
        const char* what;
        S selection;
        PromptSort sort;
        std::optional<QString> category; // the all-prompts view's category filter
    } table[] = {
        {"all, newest first", S::all(), PromptSort::newest, std::nullopt},
        {"all, oldest first", S::all(), PromptSort::oldest, std::nullopt},
        {"all, by rating", S::all(), PromptSort::rating, std::nullopt},
        {"all, most used", S::all(), PromptSort::mostUsed, std::nullopt},
        {"the captures' source, by rating", S::source("Text Editor"), PromptSort::rating, std::nullopt},
        {"another source", S::source("Terminal"), PromptSort::newest, std::nullopt},
        {"texts, most used", S::captureType(PromptCaptureType::text), PromptSort::mostUsed, std::nullopt},
        {"favourites", S::favorites(), PromptSort::newest, std::nullopt},
        {"all, filtered to a category", S::all(), PromptSort::oldest, QStringLiteral("code")},
    };
    CaptureFixture f;
    seed(f);
    LibraryToolbarState toolbar;
    LibraryRowsSource source(f.context(), f.container.get(), f.defaults);
    // Atomic, so that the loader can count on whichever thread it is called.
    std::atomic<int> wholeReads = 0;
    // Wraps the real loader: the rows are the usual ones, and each whole load is counted.
    source.rows().setLoader([&wholeReads](const QString& path, const QString& language) {
        ++wholeReads;
        return LibraryRowsLoader::load(path, language);
    });
    // As at a large library: rows a worker holds, or without room for a
    // new prompt, are copied on a worker first.
    source.rows().setCopyOffThreadRows(1);
    const LibraryWindowModel::Dependencies deps{*f.container, f.files, f.defaults, toolbar, nullptr, {}, &source};
    LibraryWindowModel model(deps);
    model.start();
    waitIdle(model);
    // The one load that start() brings. The test ends by expecting the same number, so a capture
    // that caused another load would show.
    ASSERT_EQ(wholeReads, 1);
    // As the shell has captures store their prompts.
    f.service->setStoreWrite([&](const QUuid& id, const std::function<bool()>& work) {
        // The id tells the source which prompt the work writes, and the result of the write goes
        // back to the service.
        return LibraryRowsSource::writePrompts(&source, f.context(), {id}, work);
    });

    int captured = 0;
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        // One model and toolbar serve the whole table, so all three settings are made for each
        // row; a category of nullopt clears the filter of the row before.
        model.setSelection(row.selection);
        toolbar.setSort(row.sort);
        toolbar.setSelectedCategory(row.category);
        waitIdle(model);
        // Taken before the captures, then kept through them.
        ASSERT_EQ(model.rowKeys().ids().size(), model.records().size());
        // The first one while a worker holds the rows, the next one after.
        std::optional<QList<LibraryRecord>> held = model.records();
        // In the first round held shares the list's storage with the model, as QList copies do
        // until one is written to, so the capture can't simply write into it. The reset comes
        // after that capture, and the second round runs without this holder.
        for (int k = 0; k < 2; ++k) {
            // The running number gives each capture a text of its own.
            const QString text = QStringLiteral("Captured while the window shows %1, number %2")
                                     .arg(QString::fromUtf8(row.what))
                                     .arg(++captured);
            const std::optional<CaptureOutcome> outcome = f.captureText(text);
            ASSERT_TRUE(outcome);
            ASSERT_EQ(outcome->kind, CaptureOutcome::Kind::saved);
            held.reset();
            waitIdle(model);
        }
        // Made after the captures and given no source, so it can't take over rows that the model
        // changed in place. Sort and category reach it through the shared toolbar, but the
        // selection belongs to the model and has to be copied.
        LibraryWindowModel whole(
            LibraryWindowModel::Dependencies{*f.container, f.files, f.defaults, toolbar, nullptr, {}, nullptr});
        whole.setSelection(model.selection());
        expectSameAsWhole(model, whole);
    }
    // Six prompts are seeded and the archived one isn't counted, which leaves 5. Nine table rows
    // with two captures each add 18, so the last count is 23.
    EXPECT_EQ(model.allCount(), 5 + captured);
    // Every capture joined the rows in place.
    EXPECT_EQ(wholeReads, 1);
    // The callback refers to source, which is declared after f and so destroyed before it;
    // emptying the hook leaves the service no reference to it.
    f.service->setStoreWrite({});
}

TEST(LibraryWindowCapturesTest, ACapturesTextsJoinIndexesAWorkerStillReadsWithoutChangingItsCopy)
{
    CaptureFixture f;
    seed(f);
    LibraryToolbarState toolbar;
    LibraryRowsSource source(f.context(), f.container.get(), f.defaults);
    const LibraryWindowModel::Dependencies deps{*f.container, f.files, f.defaults, toolbar, nullptr, {}, &source};
    LibraryWindowModel model(deps);
    model.start();
    waitIdle(model);
    f.service->setStoreWrite([&](const QUuid& id, const std::function<bool()>& work) {
        return LibraryRowsSource::writePrompts(&source, f.context(), {id}, work);
    });

    // One capture while nothing else holds the indexes, two while a worker
    // (a meaning search, a word index build) reads them.
    const struct {
        const char* what;
        bool held;
        QStringList texts;
        QStringList words; // only in the file texts
    } table[] = {
        {"nothing holds them", false, {"Notes on the aurora borealis"}, {"aurora"}},
        {"a worker reads them", true, {"A recipe for quince jelly", "Tuning a theremin"}, {"quince", "theremin"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        // Left empty in the first row, so that the test itself holds no share of the indexes
        // there.
        std::optional<QHash<QUuid, QString>> heldTexts;
        std::optional<QHash<QUuid, QString>> heldAnnotations;
        if (row.held) {
            // A QHash copy shares its storage until one side writes. The captures below must
            // therefore give the model storage of its own and leave this copy as it is.
            heldTexts = model.textIndex();
            heldAnnotations = model.annotationIndex();
        }
        // Taken anew for each row, as the captures of the row before are already in the index.
        const qsizetype before = model.textIndex().size();
        for (const QString& text : row.texts) {
            const std::optional<CaptureOutcome> outcome = f.captureText(text);
            ASSERT_TRUE(outcome);
            ASSERT_EQ(outcome->kind, CaptureOutcome::Kind::saved);
        }
        waitIdle(model);
        EXPECT_EQ(model.textIndex().size(), before + row.texts.size());
        if (heldTexts) {
            // The worker's copy is the one it began with.
            EXPECT_EQ(heldTexts->size(), before);
            for (const QString& word : row.words) {
                // as_const keeps the loop on the const iterators; the others could detach the held
                // copy while it is being looked at.
                for (const QString& text : std::as_const(*heldTexts))
                    EXPECT_FALSE(text.contains(word)) << word.toStdString();
            }
        }
        for (const QString& word : row.words) {
            toolbar.setSearchText(word);
            // Checked straight after the text is set, with no wait: a library this small is
            // expected to answer at once.
            ASSERT_EQ(model.displayed().size(), 1) << word.toStdString();
            // displayed() holds positions in records(), not ids, so the match is looked up there
            // first.
            const std::optional<QUuid> id = model.records()[model.displayed().first()].id;
            // Looks at the index entry itself, which shows that the match has the word in its file
            // text.
            EXPECT_TRUE(model.textIndex().value(*id).contains(word, Qt::CaseInsensitive)) << word.toStdString();
        }
        // Emptied so that the next row's captures arrive with no search on.
        toolbar.setSearchText(QString());
    }
    f.service->setStoreWrite({});
}
