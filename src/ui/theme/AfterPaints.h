#pragma once

#include <QObject>
#include <functional>

namespace kestrum {

// A call that runs once the paints already asked for are done. A zero timer
// runs ahead of them: Qt posts a widget's paint request at a low priority,
// below every queued call. What a change is for (a keystroke's list) is then
// on screen before this work (a sidebar's rows, a button shown) begins.
//
// It runs in the pass over the posted events after the paints' own: the X
// events that came meanwhile (input, a window manager's ping) are handled
// between the two, not held behind the paint and this work together.
class AfterPaints : public QObject {
public:
    AfterPaints(std::function<void()> call, QObject* parent);

    // Once until it ran; nothing if it is already on its way.
    void schedule();
    bool isScheduled() const { return m_scheduled; }

protected:
    bool event(QEvent* event) override;

private:
    void post();

    std::function<void()> m_call;
    bool m_scheduled = false;
    bool m_behindPaints = false; // the first of its two posts has run
};

} // namespace kestrum
