/*
 * Pairs a left-button press with the next left-button release and runs a callback if that release
 * falls inside a given rectangle.
 */
#include "ClickTracker.h"

#include <QMouseEvent>

namespace kestrum {

bool ClickTracker::press(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    m_pressed = true;
    event->accept();
    return true;
}

bool ClickTracker::release(QMouseEvent* event, const QRect& area, const std::function<void()>& onClick)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return false;
    // Cleared even when the release lands outside, so a press is used up once.
    m_pressed = false;
    event->accept();
    // Last: the click may close or delete the widget.
    if (area.contains(event->position().toPoint()) && onClick)
        onClick();
    return true;
}

} // namespace kestrum
