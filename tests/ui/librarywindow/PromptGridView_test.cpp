#include "support/PromptGridProbe.h"
#include "ui/library/PromptCardView.h"
#include "ui/librarywindow/PromptGridView.h"
#include "ui/theme/LayOutNow.h"

#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <limits>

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

// Whether the lowest made card of each column reaches the end of the visible part.
bool madeCardsFillTheView(GridHarness& h)
{
    QWidget* viewport = h.scroller().viewport();
    std::array<int, 2> bottom{-1, -1};
    const QList<PromptCardView*> cards = h.grid->cards();
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const int column = h.grid->columnOf(i);
        bottom[column] = std::max(bottom[column], cards[i]->mapTo(viewport, QPoint(0, cards[i]->height())).y());
    }
    return std::min(bottom[0], bottom[1]) >= viewport->height();
}

TEST(PromptGridView, AListGivenAgainMakesTheCardsInViewInItsTurnAndTheOthersWithTheOldCardsAfter)
{
    struct Case {
        const char* name;
        int estimate; // of the new prompts; the cards are about 140 px high whatever it says
    } cases[] = {
        {"estimates near the cards' heights", 194},
        {"estimates far too tall: made few, then laid out and made again", 2000},
        {"estimates far too short", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridHarness h;
        const QList<QUuid> before = h.add(QList<int>(40, 194));
        h.list(before);
        // All of them made, and the view back at the top.
        ASSERT_TRUE(h.scrollToTheEnd());
        h.scroller().verticalScrollBar()->setValue(0);
        const qsizetype madeBefore = h.grid->builtCount();
        const quint64 reboundBefore = h.grid->reboundCount();

        // Another list (a keystroke): the cards in view are made in this turn, once
        // the grid is laid out they fill the view.
        const QList<QUuid> after = h.add(QList<int>(40, c.estimate));
        h.list(after);
        layOutNow(&h.scroller());
        h.grid->fillViewNow();
        EXPECT_TRUE(madeCardsFillTheView(h));
        EXPECT_LT(h.grid->builtCount(), madeBefore);
        EXPECT_EQ(test::madeIds(*h.grid), after.mid(0, h.grid->builtCount()));

        // As many as before in the next turns, each an old card given the new prompt.
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.grid->builtCount() >= madeBefore; }, 10000));
        EXPECT_EQ(h.grid->reboundCount() - reboundBefore, quint64(madeBefore));
        EXPECT_EQ(test::madeIds(*h.grid), after.mid(0, h.grid->builtCount()));
        for (PromptCardView* card : h.grid->cards())
            EXPECT_TRUE(card->isVisible());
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
    // Those in view at once, the others of as many as were made in the next turns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.grid->builtCount() >= newer.size(); }, 10000));
    EXPECT_EQ(h.grid->reboundCount(), quint64(newer.size()));
    EXPECT_EQ(test::madeIds(*h.grid).mid(0, newer.size()), newer);
    const QList<PromptCardView*> after = h.grid->cards().mid(0, newer.size());
    EXPECT_EQ(QSet<PromptCardView*>(after.cbegin(), after.cend()), QSet<PromptCardView*>(before.cbegin(), before.cend()));
    // The earlier prompts get cards of their own as the view needs them.
    ASSERT_TRUE(h.scrollToTheEnd());
    EXPECT_EQ(test::madeIds(*h.grid), both);
    for (const QUuid& id : both)
        EXPECT_EQ(h.grid->cardFor(id)->data().id, id);
}
