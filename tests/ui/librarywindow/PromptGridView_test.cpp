#include "support/PromptGridProbe.h"
#include "ui/library/PromptCardView.h"
#include "ui/librarywindow/CardBuildPacer.h"
#include "ui/librarywindow/PromptGridView.h"

#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <limits>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// A grid in a scroll area of about a library window's size, listing prompts
// of known estimated heights; counts how often a height is asked for.
class GridHarness {
public:
    GridHarness()
    {
        m_scroller.setWidgetResizable(true);
        m_scroller.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        grid = new PromptGridView(&m_scroller, body);
        column->addWidget(grid);
        column->addStretch(1);
        m_scroller.setWidget(body);
        grid->setContentLoader(
            [](const std::optional<QString>&, const std::optional<QString>&) { return PromptCardContent{}; });
        m_scroller.resize(820, 700);
        m_scroller.show();
    }

    // New prompts, the i-th with heights[i].
    QList<QUuid> add(const QList<int>& heights)
    {
        QList<QUuid> ids;
        for (int h : heights) {
            ids.append(QUuid::createUuid());
            estimates.insert(ids.last(), h);
        }
        return ids;
    }

    void list(const QList<QUuid>& ids)
    {
        grid->setItems(
            ids, PromptDisplayMode::comfortable, AppLanguage::en, std::nullopt,
            [this](const QUuid& id) {
                ++heightAsks;
                return estimates.value(id);
            },
            [](const QUuid& id) {
                PromptCardData d;
                d.id = id;
                d.title = id.toString();
                return d;
            },
            {});
    }

    QList<int> heightsOf(const QList<QUuid>& ids) const
    {
        QList<int> heights;
        for (const QUuid& id : ids)
            heights.append(estimates.value(id));
        return heights;
    }

    // Scrolls to the end (which moves as cards are made) until every card is made.
    bool scrollToTheEnd()
    {
        QScrollBar* bar = m_scroller.verticalScrollBar();
        return QTest::qWaitFor(
            [&] {
                bar->setValue(bar->maximum());
                return grid->builtCount() == grid->itemCount();
            },
            30000);
    }

    QScrollArea& scroller() { return m_scroller; }

    PromptGridView* grid = nullptr;
    QHash<QUuid, int> estimates;
    int heightAsks = 0;

private:
    QScrollArea m_scroller;
};

// Heights of a comfortable list: text cards of one to seven lines, cards with a picture.
QList<int> variedHeights(int count)
{
    QList<int> heights;
    for (int i = 0; i < count; ++i)
        heights.append((i % 5 == 0 ? 405 : 175) + 19 * (1 + (i * 3) % 7));
    return heights;
}

} // namespace

TEST(PromptGridView, ALongListAsksOnlyForTheHeightsOfTheCardsItMakesAndPlacesThemAsTheWholeList)
{
    GridHarness h;
    const QList<QUuid> ids = h.add(variedHeights(160));
    h.list(ids);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.grid->builtCount() >= PromptGridView::batchSize; }, 10000));
    EXPECT_EQ(h.grid->itemCount(), 160);
    EXPECT_LT(h.grid->builtCount(), 160);
    EXPECT_EQ(h.heightAsks, h.grid->builtCount());
    EXPECT_EQ(test::madeColumns(*h.grid), test::wholeListColumns(h.heightsOf(ids)).mid(0, h.grid->builtCount()));

    // The list again in another order (a keystroke): only the made cards are placed.
    QList<QUuid> reordered = ids;
    std::reverse(reordered.begin(), reordered.end());
    const int asksBefore = h.heightAsks;
    h.list(reordered);
    EXPECT_EQ(h.heightAsks - asksBefore, h.grid->builtCount());
    EXPECT_LT(h.grid->builtCount(), 160);
    EXPECT_EQ(test::madeIds(*h.grid), reordered.mid(0, h.grid->builtCount()));
    EXPECT_EQ(test::madeColumns(*h.grid), test::wholeListColumns(h.heightsOf(reordered)).mid(0, h.grid->builtCount()));

    // At the end of the list every card is made, in order and in the column the whole list gives it.
    ASSERT_TRUE(h.scrollToTheEnd());
    EXPECT_EQ(h.heightAsks - asksBefore, 160);
    EXPECT_EQ(test::madeIds(*h.grid), reordered);
    const QList<int> columns = test::wholeListColumns(h.heightsOf(reordered)).mid(0, 160);
    EXPECT_EQ(test::madeColumns(*h.grid), columns);
    const QList<PromptCardView*> cards = h.grid->cards();
    for (qsizetype i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        // Left cards start in the left half, right ones in the right half.
        EXPECT_EQ(cards[i]->x() >= h.grid->width() / 2, columns[i] == 1);
    }
    // The list's end can be scrolled to: the lowest card ends in view.
    QWidget* viewport = h.scroller().viewport();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    h.scroller().verticalScrollBar()->setValue(h.scroller().verticalScrollBar()->maximum());
    int lowest = std::numeric_limits<int>::min();
    for (PromptCardView* card : cards)
        lowest = std::max(lowest, card->mapTo(viewport, QPoint(0, card->height())).y());
    EXPECT_GT(lowest, 0);
    EXPECT_LE(lowest, viewport->height());
}

TEST(PromptGridView, ACardIsPlacedByTheHeightItsPromptHasWhenTheListIsShownAgain)
{
    GridHarness h;
    const QList<QUuid> ids = h.add({194, 194, 194, 194, 194, 194});
    // Each row changes one prompt's estimate and shows the same list again.
    const struct {
        qsizetype changed;
        int height;
        QList<int> columns;
    } table[] = {
        {-1, 0, {0, 1, 0, 1, 0, 1}},
        {0, 308, {0, 1, 1, 0, 1, 0}}, // the first grew to seven lines
        {1, 538, {0, 1, 0, 0, 1, 0}}, // the second got a picture
        {0, 194, {0, 1, 0, 0, 1, 0}}, // the first short again: the tall second still holds the right
        {1, 194, {0, 1, 0, 1, 0, 1}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.changed);
        if (row.changed >= 0)
            h.estimates.insert(ids[row.changed], row.height);
        h.list(ids);
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.grid->builtCount() == ids.size(); }, 10000));
        EXPECT_EQ(test::madeColumns(*h.grid), row.columns);
        EXPECT_EQ(test::madeColumns(*h.grid), test::wholeListColumns(h.heightsOf(ids)));
        EXPECT_EQ(test::madeIds(*h.grid), ids);
    }
}

TEST(PromptGridView, CardsOfPromptsListedBelowTheMadeOnesShowThoseThatCameInFirst)
{
    GridHarness h;
    const QList<QUuid> earlier = h.add(QList<int>(PromptGridView::batchSize, 194));
    h.list(earlier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.grid->builtCount() == earlier.size(); }, 10000));
    const QList<PromptCardView*> before = h.grid->cards();

    // New prompts come first; the earlier ones move below them.
    const QList<QUuid> newer = h.add(QList<int>(PromptGridView::batchSize, 194));
    const QList<QUuid> both = newer + earlier;
    h.list(both);
    EXPECT_EQ(h.grid->reboundCount(), quint64(newer.size()));
    EXPECT_EQ(test::madeIds(*h.grid), newer);
    const QList<PromptCardView*> after = h.grid->cards();
    EXPECT_EQ(QSet<PromptCardView*>(after.cbegin(), after.cend()), QSet<PromptCardView*>(before.cbegin(), before.cend()));
    // The earlier prompts get cards of their own as the view needs them.
    ASSERT_TRUE(h.scrollToTheEnd());
    EXPECT_EQ(test::madeIds(*h.grid), both);
    for (const QUuid& id : both)
        EXPECT_EQ(h.grid->cardFor(id)->data().id, id);
}

namespace {

// Two grids one above the other in one scroll area, sharing a pacer (the
// text and photo sections of the library window).
class TwoGrids {
public:
    TwoGrids()
    {
        m_scroller.setWidgetResizable(true);
        m_scroller.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        upper = new PromptGridView(&m_scroller, body, &pacer);
        lower = new PromptGridView(&m_scroller, body, &pacer);
        column->addWidget(upper);
        column->addWidget(lower);
        column->addStretch(1);
        m_scroller.setWidget(body);
        m_scroller.resize(820, 700);
        m_scroller.show();
    }

    static QList<QUuid> newIds(int count)
    {
        QList<QUuid> ids;
        for (int i = 0; i < count; ++i)
            ids.append(QUuid::createUuid());
        return ids;
    }

    // Each card's data takes `slowMs` to read.
    void list(PromptGridView* grid, const QList<QUuid>& ids, PromptDisplayMode mode, int slowMs = 0)
    {
        grid->setContentLoader(
            [](const std::optional<QString>&, const std::optional<QString>&) { return PromptCardContent{}; });
        grid->setItems(
            ids, mode, AppLanguage::en, std::nullopt, [](const QUuid& id) { return 175 + int(id.data1 % 7) * 19; },
            [slowMs](const QUuid& id) {
                if (slowMs > 0)
                    QThread::msleep(slowMs);
                PromptCardData d;
                d.id = id;
                d.title = id.toString();
                return d;
            },
            {});
    }

    qsizetype made() const { return upper->builtCount() + lower->builtCount(); }

    CardBuildPacer pacer;
    PromptGridView* upper = nullptr;
    PromptGridView* lower = nullptr;

private:
    QScrollArea m_scroller;
};

} // namespace

TEST(PromptGridView, GridsSharingAPacerMakeTheirFirstCardsAFewPerTurnBetweenThemAndEndAsIfMadeWhole)
{
    const struct {
        PromptDisplayMode mode;
        int upperCount;
        int lowerCount;
    } table[] = {
        {PromptDisplayMode::comfortable, 10, 12},
        {PromptDisplayMode::compact, 10, 12},
        {PromptDisplayMode::comfortable, 0, 9}, // nothing above: the lower one starts at once
        {PromptDisplayMode::comfortable, 3, 30},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.upperCount * 100 + row.lowerCount);
        TwoGrids g;
        const QList<QUuid> upperIds = TwoGrids::newIds(row.upperCount);
        const QList<QUuid> lowerIds = TwoGrids::newIds(row.lowerCount);
        g.list(g.upper, upperIds, row.mode);
        g.list(g.lower, lowerIds, row.mode);
        // One turn's budget between the two, the upper grid served first.
        EXPECT_EQ(g.upper->builtCount(), std::min(row.upperCount, CardBuildPacer::perTurn));
        EXPECT_EQ(g.made(), std::min(row.upperCount + row.lowerCount, CardBuildPacer::perTurn));
        qsizetype last = g.made();
        int turns = 0;
        for (; turns < 200 && (g.upper->wantsCards() || g.lower->wantsCards()); ++turns) {
            QCoreApplication::sendPostedEvents();
            EXPECT_LE(g.made() - last, CardBuildPacer::perTurn);
            // The lower grid waits until the upper one has made what it owes.
            if (g.lower->builtCount() > 0 && row.upperCount > 0) {
                EXPECT_EQ(g.upper->builtCount(), std::min<qsizetype>(row.upperCount, PromptGridView::batchSize));
            }
            last = g.made();
        }
        EXPECT_LT(turns, 200);
        EXPECT_GE(g.lower->builtCount(), std::min(row.lowerCount, PromptGridView::batchSize));

        // Every card made in the end is the one, in the place, that a whole build gives.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !g.upper->wantsCards() && !g.lower->wantsCards(); }, 10000));
        for (auto [grid, ids] : {std::pair{g.upper, upperIds}, std::pair{g.lower, lowerIds}}) {
            EXPECT_EQ(test::madeIds(*grid), ids.mid(0, grid->builtCount()));
            QList<int> heights;
            for (const QUuid& id : ids)
                heights.append(175 + int(id.data1 % 7) * 19);
            if (row.mode == PromptDisplayMode::comfortable) {
                EXPECT_EQ(test::madeColumns(*grid), test::wholeListColumns(heights).mid(0, grid->builtCount()));
            }
        }
    }
}

TEST(PromptGridView, APacedTurnThatSpentItsTimeMakesNoMoreCardsYetEachTurnMakesOne)
{
    // Budgets against cards that each take longer, or far less, to read.
    const struct {
        int budgetMs;
        int slowMs;
        qsizetype perTurn;
    } table[] = {
        {1, 5, 1},
        {2, 5, 1},
        {0, 5, CardBuildPacer::perTurn}, // no budget: the count alone
        {10000, 0, CardBuildPacer::perTurn},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.budgetMs);
        TwoGrids g;
        g.pacer.setTurnBudget(row.budgetMs);
        const QList<QUuid> upperIds = TwoGrids::newIds(6);
        const QList<QUuid> lowerIds = TwoGrids::newIds(3);
        g.list(g.upper, upperIds, PromptDisplayMode::comfortable, row.slowMs);
        g.list(g.lower, lowerIds, PromptDisplayMode::comfortable, row.slowMs);
        EXPECT_EQ(g.made(), row.perTurn);
        QList<qsizetype> made{g.made()};
        for (int turn = 0; turn < 100 && (g.upper->wantsCards() || g.lower->wantsCards()); ++turn) {
            QCoreApplication::sendPostedEvents();
            if (g.made() != made.last())
                made.append(g.made());
        }
        // Every turn that made cards made as many as allowed, to the end.
        ASSERT_EQ(made.last(), 9);
        for (qsizetype i = 1; i < made.size(); ++i)
            EXPECT_EQ(made[i], std::min<qsizetype>(9, made[i - 1] + row.perTurn)) << i;
        EXPECT_EQ(test::madeIds(*g.upper), upperIds);
        EXPECT_EQ(test::madeIds(*g.lower), lowerIds);
    }
}
