#pragma once

#include <QElapsedTimer>

namespace kestrum {

// How long one turn of the event loop may spend making the widgets of a list
// that fills piece by piece: a widget costs a few ms on a quiet machine and
// several times that on a busy one, and the window keeps answering between
// the pieces. Started when made.
class TurnBudget {
public:
    static constexpr int kMs = 12;

    TurnBudget() { m_started.start(); }
    bool spent() const { return m_started.elapsed() >= kMs; }

private:
    QElapsedTimer m_started;
};

} // namespace kestrum
