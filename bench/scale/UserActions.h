#pragma once

#include "Atspi.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace kestrum::bench {

class AppWindows;
class ScaleRun;

// What a user does with the mouse and the keyboard, on controls found over
// the accessibility bus, and the waits for the screen to settle after it.
class UserActions {
public:
    UserActions(ScaleRun& run, AppWindows& windows, Atspi& atspi);

    // Waits (untimed) until the screen is still, after a preparing action.
    void settle();
    // Takes the screen now; then `act`, then waits for the screen to settle:
    // the time from the action to its last change, noted as `row`.
    QString timed(const QString& row, const std::function<bool()>& act);

    std::optional<Atspi::Node> find(const Atspi::Predicate& match, int timeoutMs = 10000);
    // The library window's accessible path (the window with the sidebar).
    const QString& libraryFrame();
    // A control of the library window (not of another window).
    std::optional<Atspi::Node> findInLibrary(const Atspi::Predicate& match, int timeoutMs = 10000);
    // Scrolls with the wheel until the node found by `match` is whole on
    // the screen; the node as it is then.
    std::optional<Atspi::Node> scrollTo(const Atspi::Predicate& match);
    // The one row of the sidebar section whose search button is
    // `searchName`, once `filter` is typed into its search field; the
    // failure otherwise.
    QString filterSection(const QString& searchName, const QString& filter, Atspi::Node* row);
    void click(const Atspi::Node& node, int button = 1);
    // A key, then a moment for it to arrive.
    void key(uint32_t keysym, bool control = false);

private:
    ScaleRun& m_run;
    AppWindows& m_windows;
    Atspi& m_atspi;
    QString m_libraryFrame;
};

} // namespace kestrum::bench
