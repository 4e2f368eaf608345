#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

namespace kestrum {

// What the ordering decisions need to know of one of the application's
// windows. `number` is the window's creation serial (0 while it has never
// been shown); `takesFocus` is false for windows that can never become the
// active window, such as the capture toast.
struct OrderingCandidate {
    quintptr id = 0;
    quint64 number = 0;
    bool visible = false;
    bool takesFocus = true;
    qreal opacity = 1.0;
    bool onScreen = true;
};

// The decisions behind bringing the application's windows forward, kept free
// of widgets so they can be checked on plain values.
namespace WindowOrderingRules {

// Visible, shown at least once, able to take focus, not transparent, and on
// a screen: a window the library command may hand the focus to.
bool isEligible(const OrderingCandidate& window);

// The ids of the visible windows in the order they are raised: ascending
// serial, windows with equal serials in their given order, so the newest
// window ends on top.
QList<quintptr> raiseOrder(const QList<OrderingCandidate>& windows);

// Which window the library command makes the active one after showing the
// library: the window noted as last used before the command, when it is
// still eligible and not the library itself; else the eligible non-library
// window with the highest serial (the first of equals); else the library
// (none when the library does not exist).
std::optional<quintptr> libraryCommandKeyWindow(const std::optional<OrderingCandidate>& lastUsed,
    std::optional<quintptr> library, const QList<OrderingCandidate>& windows);

} // namespace WindowOrderingRules

} // namespace kestrum
