#include "CardBuildPacer.h"

#include "PromptGridView.h"

#include <QTimer>
#include <algorithm>

namespace kestrum {

CardBuildPacer::CardBuildPacer(QObject* parent)
    : QObject(parent)
{
}

void CardBuildPacer::add(PromptGridView* grid)
{
    m_grids.append(grid);
}

qsizetype CardBuildPacer::take(qsizetype wanted)
{
    if (m_spent > 0 && m_budgetMs > 0 && m_turnClock.elapsed() >= m_budgetMs)
        return 0;
    const qsizetype granted = std::clamp<qsizetype>(perTurn - m_spent, 0, std::max<qsizetype>(wanted, 0));
    if (granted > 0 && m_spent == 0)
        m_turnClock.start();
    if (granted > 0 && !m_resetScheduled) {
        // A zero timer runs after every event already queued: all that this
        // turn handles shares one budget.
        m_resetScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_resetScheduled = false;
            m_spent = 0;
        });
    }
    m_spent += granted;
    return granted;
}

void CardBuildPacer::request()
{
    if (m_stepScheduled)
        return;
    m_stepScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_stepScheduled = false;
        step();
    });
}

void CardBuildPacer::step()
{
    bool again = false;
    for (const bool shown : {true, false}) {
        for (const QPointer<PromptGridView>& grid : std::as_const(m_grids)) {
            if (grid && grid->isVisible() == shown && grid->wantsCards()) {
                grid->fill();
                // Made some: its layout settles before the next look; or
                // found no budget left in this turn: the next one has.
                again = true;
            }
        }
    }
    if (again)
        request();
}

} // namespace kestrum
