#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

namespace kestrum {

class PromptGridView;

// Spreads the making of cards over turns of the event loop: the grids that
// share a pacer make at most perTurn new cards in one turn between them, so
// two sections filling at once do not make one turn twice as long; with a
// time budget, no more once the turn's cards took that long (one at least). Shown
// grids are filled before hidden ones, each in the order it was added (the
// one higher on the page first).
class CardBuildPacer : public QObject {
    Q_OBJECT
public:
    static constexpr int perTurn = 4;

    explicit CardBuildPacer(QObject* parent = nullptr);

    // Milliseconds a turn may spend on cards; 0 for no limit but the count.
    void setTurnBudget(int ms) { m_budgetMs = ms; }

    void add(PromptGridView* grid);
    // How many of `wanted` new cards may be made in this turn; those are
    // counted as made.
    qsizetype take(qsizetype wanted);
    // The grids look again for cards to make in a later turn.
    void request();

private:
    void step();

    QList<QPointer<PromptGridView>> m_grids;
    qsizetype m_spent = 0;
    int m_budgetMs = 0;
    // Since the turn's first card.
    QElapsedTimer m_turnClock;
    bool m_resetScheduled = false;
    bool m_stepScheduled = false;
};

} // namespace kestrum
