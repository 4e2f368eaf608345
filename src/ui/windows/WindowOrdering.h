#pragma once

#include <QList>
#include <QtGlobal>

class QWidget;

namespace kestrum {

// Brings the application forward as a whole: every visible window is lifted
// above other applications' windows in a stable order, and one chosen window
// becomes the active one. Also remembers which window was active last, so the
// library command can return the user to it. Main thread only.
//
// X11 has no window numbers: each top-level window gets a creation serial the
// first time it is shown (1, 2, 3, ...), which plays that part.
namespace WindowOrdering {

// Starts the observers the ordering relies on (creation serials, the last
// active window). Idempotent; the window classes of the shell call it, and
// the launch code may call it early so that every window gets its serial.
void installObservers();

// Raises every visible window of the application by ascending serial, then,
// when `key` is given, restores it if minimised, shows it if hidden, raises
// it above all others and activates it. Without `key` no window is
// activated. Hidden windows other than `key` stay hidden.
void bringAllForward(QWidget* key = nullptr);

// The window that most recently became active, or null (also once it is
// gone). It is not cleared when that window hides; readers check visibility.
QWidget* lastUsedWindow();
void setLastUsedWindow(QWidget* window);

// The window's creation serial; 0 when it has never been shown.
quint64 windowNumber(const QWidget* window);

// The application's top-level windows that take part in the ordering: normal
// windows and dialogs, in the application's own list order (menus, tool tips
// and other transient popups are left out).
QList<QWidget*> orderedWindows();

} // namespace WindowOrdering

} // namespace kestrum
