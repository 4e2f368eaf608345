#pragma once

#include <QObject>
#include <functional>

namespace kestrum {

// A call that runs once the paints already asked for are done. A zero timer
// runs ahead of them: Qt posts a widget's paint request at a low priority,
// below every queued call. What a change is for (a keystroke's list) is then
// on screen before this work (a sidebar's rows, a button shown) begins.
class AfterPaints : public QObject {
public:
    AfterPaints(std::function<void()> call, QObject* parent);

    // Once until it ran; nothing if it is already on its way.
    void schedule();
    bool isScheduled() const { return m_scheduled; }

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> m_call;
    bool m_scheduled = false;
};

} // namespace kestrum
