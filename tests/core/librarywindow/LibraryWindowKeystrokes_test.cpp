#include "support/LibraryModelProbe.h"
#include "support/LibraryStore.h"

#include "core/library/LibraryToolbarState.h"
#include "core/librarywindow/LibraryIndexes.h"
#include "core/librarywindow/LibraryQuery.h"
#include "core/librarywindow/LibraryWindowModel.h"

#include <QList>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QUuid>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// What a search of every row gives for the model's rows, texts and state.
QList<QUuid> searchOfAllRows(const LibraryWindowModel& model, const LibraryToolbarState& toolbar)
{
    const LibrarySearchTexts texts{LibraryIndexes::searchForms(model.textIndex()),
                                   LibraryIndexes::searchForms(model.annotationIndex())};
    const LibraryQueryState state = LibraryQueryState::from(toolbar, model.selection(), model.semanticResults());
    QList<QUuid> ids;
    for (qsizetype i : LibraryQuery::displayed(model.records(), state, texts))
        ids.append(model.records()[i].id);
    return ids;
}

// The known library and prompts that "g", "ga", "gar" and "gard" find fewer of each time.
struct GardenLibrary {
    GardenLibrary()
    {
        using T = PromptCaptureType;
        store.fillKnownLibrary();
        gardenPlan = store.add({"Garden plan", T::text, "home", "Notes", {"outside"}, "tomatoes and beans"});
        garage = store.add({"Garage door", T::text, "home", "Notes", {}, "new springs", false, false, 7});
        gargoyle = store.add({"Gargoyle sketch", T::text, "art", "Browser", {}, "stone", false, false, 8});
        regarding = store.add({"Regarding taxes", T::text, "finance", "Mail", {}, "forms", false, false, 9});
        // "garden" only in its file text.
        garlic = store.add({"Vegan garlic", T::text, "food", "Notes", {}, "a garden of herbs", false, false, 10});
        gardening = store.add({"Gardening", T::text, "home", "Notes", {"outside"}, {}, true, false, 11});
    }
    LibraryStore store;
    QUuid gardenPlan, garage, gargoyle, regarding, garlic, gardening;
};

// Holds every whole read of the file texts until opened; open for good then.
class TextReadGate {
public:
    ~TextReadGate() { open(); }
    void hold()
    {
        m_gate.acquire();
        m_gate.release();
    }
    void open()
    {
        if (!m_open.exchange(true))
            m_gate.release();
    }
    bool isOpen() const { return m_open; }

private:
    QSemaphore m_gate;
    std::atomic<bool> m_open = false;
};

} // namespace

TEST(LibraryWindowKeystrokes, AKeystrokeThatNarrowsTheLastAnswerShowsWhatASearchOfAllRowsShows)
{
    // Four rows or more are searched off the main thread, as at a large library.
    constexpr qsizetype offThreadRows = 4;
    struct Step {
        QString typed;
        // Whether the list changes at once: the last answer's few matches are tested here.
        bool atOnce = false;
        // Done before the keystroke.
        std::function<void(GardenLibrary&, LibraryWindowModel&)> before = {};
    };
    const auto deleteGardenPlan = [](GardenLibrary& lib, LibraryWindowModel& model) {
        ASSERT_TRUE(model.deletePrompts({lib.gardenPlan}));
    };
    const auto archiveGardening = [](GardenLibrary& lib, LibraryWindowModel& model) {
        ASSERT_TRUE(model.toggleArchive(lib.gardening));
    };
    const auto sortOldest = [](GardenLibrary& lib, LibraryWindowModel&) {
        lib.store.toolbar.setSort(PromptSort::oldest);
    };
    const auto textsArrive = [](GardenLibrary&, LibraryWindowModel& model) {
        model.start();
        waitIdle(model);
        ASSERT_FALSE(model.textIndex().isEmpty());
    };
    const struct {
        const char* name;
        QList<Step> steps;
        // The last list, by name: the case shows what it is about.
        std::function<QSet<QUuid>(const GardenLibrary&)> last;
    } cases[] = {
        {"a longer word, down to a few matches",
         {{"g"}, {"ga"}, {"gar"}, {"gard"}, {"garde", true}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.gardenPlan, l.gardening}; }},
        {"a space and another word after it",
         {{"garden"}, {"garden ", true}, {"garden p", true}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.gardenPlan}; }},
        {"a character taken back searches all rows",
         {{"gard"}, {"gar"}},
         [](const GardenLibrary& l) {
             return QSet<QUuid>{l.gardenPlan, l.garage, l.gargoyle, l.regarding, l.garlic, l.gardening};
         }},
        {"a character taken back after an answer here",
         {{"gard"}, {"garde", true}, {"gard"}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.gardenPlan, l.regarding, l.gardening}; }},
        {"a word changed for another",
         {{"garage"}, {"garlic"}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.garlic}; }},
        {"a deletion between keystrokes",
         {{"gard"}, {"garde", false, deleteGardenPlan}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.gardening}; }},
        {"an archived match between keystrokes",
         {{"gard"}, {"garde", false, archiveGardening}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.gardenPlan}; }},
        {"another sort between keystrokes",
         {{"gar"}, {"gard", false, sortOldest}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.gardenPlan, l.regarding, l.gardening}; }},
        {"file texts arrive between keystrokes",
         {{"gard"}, {"garde", false, textsArrive}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.gardenPlan, l.garlic, l.gardening}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GardenLibrary lib;
        // Not started: no file texts until a case brings them.
        LibraryWindowModel model(lib.store.dependencies());
        model.setSearchOffThreadRows(offThreadRows);
        ASSERT_GE(model.records().size(), offThreadRows);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.typed.toStdString());
            if (step.before)
                step.before(lib, model);
            lib.store.toolbar.setSearchText(step.typed);
            if (step.atOnce) {
                EXPECT_EQ(shownOrder(model), searchOfAllRows(model, lib.store.toolbar));
            }
            waitIdle(model);
            EXPECT_EQ(shownOrder(model), searchOfAllRows(model, lib.store.toolbar));
        }
        EXPECT_EQ(shownIds(model), c.last(lib));
    }
}

TEST(LibraryWindowKeystrokes, WhileTheFileTextsAreReadTheWordIndexAnswersAsASearchOfAllRows)
{
    constexpr qsizetype offThreadRows = 4; // as at a large library
    struct Step {
        QString typed;
        // Answered here from the word index: one word, or the last
        // answer's few matches tested; else on a worker.
        bool atOnce = false;
        std::function<void(GardenLibrary&, LibraryWindowModel&, TextReadGate&)> before = {};
    };
    const auto deleteGardenPlan = [](GardenLibrary& lib, LibraryWindowModel& model, TextReadGate&) {
        ASSERT_TRUE(model.deletePrompts({lib.gardenPlan}));
    };
    QUuid shed;
    // Written past the window's rows: they are read again, wholesale.
    const auto addGardenShed = [&shed](GardenLibrary& lib, LibraryWindowModel&, TextReadGate&) {
        shed = lib.store.add({"Garden shed", PromptCaptureType::text, "home", "Notes", {}, "a garden of tools"});
    };
    const auto textsArrive = [](GardenLibrary&, LibraryWindowModel& model, TextReadGate& gate) {
        gate.open();
        waitIdle(model);
    };
    // The rows differ from those the texts were read for.
    const auto favouriteGardening = [](GardenLibrary& lib, LibraryWindowModel& model, TextReadGate&) {
        ASSERT_TRUE(model.toggleFavorite(lib.gardening));
    };
    // The texts are in, and what came with them: nothing more waited for.
    const auto textsJustArrived = [](GardenLibrary&, LibraryWindowModel& model, TextReadGate& gate) {
        gate.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.textIndex().isEmpty(); }, 10000));
    };
    const struct {
        const char* name;
        QList<Step> steps;
        std::function<QSet<QUuid>(const GardenLibrary&)> last;
    } cases[] = {
        {"keystrokes on the rows alone",
         {{"g", true}, {"gar", true}, {"gard", true}, {"garde", true}},
         [](const GardenLibrary& l) {
             return QSet<QUuid>{l.gardenPlan, l.gardening};
         }},
        // The list made again for the rows left is the answer narrowed.
        {"a deletion between keystrokes",
         {{"gard", true}, {"garde", true, deleteGardenPlan}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.gardening}; }},
        {"rows read again between keystrokes",
         {{"gard", true}, {"garde", true, addGardenShed}},
         [&shed](const GardenLibrary& l) {
             return QSet<QUuid>{l.gardenPlan, l.gardening, shed};
         }},
        {"the texts arrive between keystrokes",
         {{"gard", true}, {"garde", true, textsArrive}},
         [](const GardenLibrary& l) {
             return QSet<QUuid>{l.gardenPlan, l.garlic, l.gardening};
         }},
        // They come with the word index of them.
        {"a keystroke as the texts arrive",
         {{"gard", true}, {"garde", true, textsJustArrived}},
         [](const GardenLibrary& l) {
             return QSet<QUuid>{l.gardenPlan, l.garlic, l.gardening};
         }},
        // An index of other rows is not taken: one is built again.
        {"a keystroke as the texts arrive for rows changed since",
         {{"gard", true, favouriteGardening}, {"garde", false, textsJustArrived}},
         [](const GardenLibrary& l) {
             return QSet<QUuid>{l.gardenPlan, l.garlic, l.gardening};
         }},
        {"a character taken back",
         {{"garde", true}, {"gard", true}},
         [](const GardenLibrary& l) {
             return QSet<QUuid>{l.gardenPlan, l.regarding, l.gardening};
         }},
        {"a word changed for another",
         {{"garage", true}, {"garlic", true}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.garlic}; }},
        {"a space and another word after it",
         {{"garden", true}, {"garden ", true}, {"garden p", true}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.gardenPlan}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GardenLibrary lib;
        TextReadGate gate;
        LibraryWindowModel model(lib.store.dependencies());
        model.setSearchOffThreadRows(offThreadRows);
        model.setBeforeTextRead([&gate] { gate.hold(); });
        QSignalSpy indexesUpdated(&model, &LibraryWindowModel::indexesUpdated);
        // Until the steps have nothing more to do: with the file texts held,
        // the word index of the rows (and annotations) is in.
        const auto settle = [&] {
            if (gate.isOpen()) {
                waitIdle(model);
                return;
            }
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return model.hasWordIndex() && !indexesUpdated.isEmpty() && !model.isRefreshing()
                        && !model.isSearching();
                },
                10000));
            ASSERT_TRUE(model.textIndex().isEmpty());
        };
        model.start();
        settle();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.typed.toStdString());
            if (step.before) {
                step.before(lib, model, gate);
                if (!gate.isOpen())
                    settle();
            }
            const QList<QUuid> before = shownOrder(model);
            lib.store.toolbar.setSearchText(step.typed);
            if (step.atOnce) {
                EXPECT_EQ(shownOrder(model), searchOfAllRows(model, lib.store.toolbar));
            } else {
                // Answered on a worker: the list on show stays until then.
                EXPECT_TRUE(model.isSearching());
                EXPECT_EQ(shownOrder(model), before);
            }
            settle();
            EXPECT_EQ(shownOrder(model), searchOfAllRows(model, lib.store.toolbar));
        }
        EXPECT_EQ(shownIds(model), c.last(lib));
    }
}

TEST(LibraryWindowKeystrokes, TextsReadAgainWithAFewChangedKeepTheWordIndexAndTestThoseRowsOnTheirNewTexts)
{
    GardenLibrary lib;
    TextReadGate gate;
    std::atomic<int> reads = 0;
    LibraryWindowModel model(lib.store.dependencies());
    model.setSearchOffThreadRows(4); // as at a large library
    // The first whole read of the file texts goes through, the next waits.
    model.setBeforeTextRead([&] {
        if (++reads > 1)
            gate.hold();
    });
    model.start();
    waitIdle(model);
    ASSERT_GE(model.records().size(), 10); // one changed text is a few
    ASSERT_TRUE(model.hasWordIndex());

    // The garage door's file gets other words, and a write of another
    // connection has the window read its rows, then its texts, again.
    ASSERT_TRUE(lib.store.files->saveText(QStringLiteral("a trellis for roses"), lib.garage));
    std::optional<PromptItem> p = lib.store.context().fetchPrompt(lib.gargoyle);
    ASSERT_TRUE(p);
    p->title = QStringLiteral("Gargoyle drawing");
    ASSERT_TRUE(lib.store.context().updatePrompt(*p));
    // The index of the rows read again is built from the texts as they were.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads == 2 && model.hasWordIndex() && !model.isRefreshing(); }, 10000))
        << "reads " << reads << " index " << model.hasWordIndex() << " refreshing " << model.isRefreshing()
        << " loading " << model.isLoading() << " building " << model.isBusy();

    std::optional<bool> indexedAsTextsCame;
    QObject::connect(&model, &LibraryWindowModel::indexesUpdated, &model,
                     [&] { indexedAsTextsCame = model.hasWordIndex(); });
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return indexedAsTextsCame.has_value(); }, 10000));
    EXPECT_TRUE(*indexedAsTextsCame);

    // Answered at once, from the index and the changed row's new text: its
    // old words no longer find it, its new ones do.
    const struct {
        const char* typed;
        QList<QUuid> expected;
    } cases[] = {
        {"springs", {}},
        {"trellis", {lib.garage}},
        {"roses", {lib.garage}},
        {"drawing", {lib.gargoyle}},
        {"garden", {lib.gardenPlan, lib.garlic, lib.gardening}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        lib.store.toolbar.setSearchText(QString::fromUtf8(c.typed));
        EXPECT_FALSE(model.isSearching());
        const QList<QUuid> shown = shownOrder(model);
        EXPECT_EQ(shown, searchOfAllRows(model, lib.store.toolbar));
        EXPECT_EQ(QSet<QUuid>(shown.cbegin(), shown.cend()), QSet<QUuid>(c.expected.cbegin(), c.expected.cend()));
    }
    waitIdle(model);
    EXPECT_TRUE(model.hasWordIndex());
}

TEST(LibraryWindowKeystrokes, KeystrokesTypedBeforeAnAnswerCameNeverShowAnOlderAnswerAfterANewerOne)
{
    constexpr qsizetype offThreadRows = 4; // as at a large library
    const struct {
        const char* name;
        bool wordIndex;
        // Each group typed in one turn: the answers of all but its last are
        // on their way when the next keystroke comes.
        QList<QStringList> typed;
        std::function<QSet<QUuid>(const GardenLibrary&)> last;
    } cases[] = {
        {"a word typed", false, {{"g", "ga", "gar", "gard"}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.gardenPlan, l.regarding, l.gardening}; }},
        // "garden" is in the file text of the garlic prompt.
        {"a word typed, with the word index", true, {{"g", "ga", "gar", "gard"}},
         [](const GardenLibrary& l) { return QSet<QUuid>{l.gardenPlan, l.regarding, l.garlic, l.gardening}; }},
        {"letters taken back", false, {{"garde"}, {"gard", "gar", "ga"}},
         [](const GardenLibrary& l) {
             return QSet<QUuid>{l.gardenPlan, l.garage, l.gargoyle, l.regarding, l.garlic, l.gardening};
         }},
        {"letters taken back, with the word index", true, {{"garde"}, {"gard", "gar", "ga"}},
         [](const GardenLibrary& l) {
             return QSet<QUuid>{l.gardenPlan, l.garage, l.gargoyle, l.regarding, l.garlic, l.gardening};
         }},
        {"a word changed, then the field emptied", true, {{"garage", "garlic"}, {"gargoyle", ""}},
         // Among all rows.
         [](const GardenLibrary& l) {
             return QSet<QUuid>{l.gardenPlan, l.garage, l.gargoyle, l.regarding, l.garlic, l.gardening};
         }},
        {"a second word, then another", true, {{"garden"}, {"garden p", "garden ", "gar"}},
         [](const GardenLibrary& l) {
             return QSet<QUuid>{l.gardenPlan, l.garage, l.gargoyle, l.regarding, l.garlic, l.gardening};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GardenLibrary lib;
        LibraryWindowModel model(lib.store.dependencies());
        model.setSearchOffThreadRows(offThreadRows);
        if (c.wordIndex) {
            model.start();
            waitIdle(model);
            ASSERT_TRUE(model.hasWordIndex());
        }
        // Whenever the list changes, it is the one of the text in the field.
        int shown = 0;
        QObject::connect(&model, &LibraryWindowModel::changed, [&] {
            ++shown;
            EXPECT_EQ(shownOrder(model), searchOfAllRows(model, lib.store.toolbar))
                << lib.store.toolbar.searchText().toStdString();
        });
        for (const QStringList& group : c.typed) {
            for (const QString& text : group)
                lib.store.toolbar.setSearchText(text);
            waitIdle(model);
            EXPECT_EQ(shownOrder(model), searchOfAllRows(model, lib.store.toolbar));
        }
        EXPECT_GT(shown, 0);
        if (c.typed.last().last().isEmpty()) {
            EXPECT_TRUE(c.last(lib).subtract(shownIds(model)).isEmpty());
        } else {
            EXPECT_EQ(shownIds(model), c.last(lib));
        }
    }
}
