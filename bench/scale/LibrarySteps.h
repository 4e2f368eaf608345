#pragma once

#include "Atspi.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

namespace kestrum::bench {

class AppWindows;
class ScaleRun;
class StallProbe;

// The library window's operations driven as a user drives them, from
// outside the process: the controls found by their accessible names, then
// clicked and typed into with XTest. Each step notes the time from the
// user's last action to the screen settled and the longest main-thread
// stall; a step that cannot be done is noted as FAILED with the reason.
// What each step should have changed in the store is checked by
// StoreEffects once the application has quit.
class LibrarySteps {
public:
    // A failed step leaves a picture of the screen in `shots`.
    LibrarySteps(ScaleRun& run, AppWindows& windows, StallProbe& probe, Atspi& atspi, uint32_t libraryWindow,
                 QString shots);

    void clearSearch();
    void renameCategory();
    void favouriteWithStatistics();
    void renameTagInTagsWindow();
    void editorCategoryMenu();
    void deleteSource();

private:
    using Body = std::function<QString()>; // the failure, or empty
    void step(const QString& name, const Body& body);
    // Waits (untimed) until the screen is still, after a preparing action.
    void settle();
    // Takes the screen now; then `act`, then waits for the screen to settle:
    // the time from the action to its last change, noted as `row`.
    QString timed(const QString& row, const std::function<bool()>& act);

    std::optional<Atspi::Node> find(const Atspi::Predicate& match, int timeoutMs = 10000);
    // A control of the library window (not of another window).
    std::optional<Atspi::Node> findInLibrary(const Atspi::Predicate& match, int timeoutMs = 10000);
    // Scrolls with the wheel until the node found by `match` is whole on
    // the screen; the node as it is then.
    std::optional<Atspi::Node> scrollTo(const Atspi::Predicate& match);
    // The rows of the sidebar section whose search button is `searchName`,
    // filtered by typing `filter` into its search field.
    QString filterSection(const QString& searchName, const QString& filter, Atspi::Node* row);
    void click(const Atspi::Node& node, int button = 1);
    void key(uint32_t keysym, bool control = false);
    bool alive() const;

    ScaleRun& m_run;
    AppWindows& m_windows;
    StallProbe& m_probe;
    Atspi& m_atspi;
    uint32_t m_library;
    QString m_shots;
    QString m_libraryFrame; // the library window's accessible path
    QList<QString> m_failed; // steps that could not be done
};

} // namespace kestrum::bench
