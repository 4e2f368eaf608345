#pragma once

#include <QRect>
#include <functional>

class QMouseEvent;

namespace kestrum {

// A click on a widget that is not a button: a left-button press, then its
// release inside the widget. The widget forwards its mouse events here and
// hands the rest to its base class.
class ClickTracker {
public:
    // Takes a left-button press (and accepts it); false for any other press.
    bool press(QMouseEvent* event);
    // Takes the release of a taken press (and accepts it), calling `onClick`
    // when it comes inside `area`; false for any other release.
    bool release(QMouseEvent* event, const QRect& area, const std::function<void()>& onClick);

private:
    bool m_pressed = false;
};

} // namespace kestrum
