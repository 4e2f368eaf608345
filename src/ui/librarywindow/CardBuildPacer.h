#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace kestrum {

class PromptGridView;

// Spreads the making of cards over turns of the event loop: the grids that
// share a pacer make at most perTurn new cards in one turn between them, so
// two sections filling at once do not make one turn twice as long. Shown
// grids are filled before hidden ones, each in the order it was added (the
// one higher on the page first).
class CardBuildPacer : public QObject {
    Q_OBJECT
public:
    static constexpr int perTurn = 4;

    explicit CardBuildPacer(QObject* parent = nullptr);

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
    bool m_resetScheduled = false;
    bool m_stepScheduled = false;
};

} // namespace kestrum
