#pragma once

#include "Atspi.h"
#include "UserActions.h"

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
    bool alive() const;
    // Clicks `button`, times it as `measure` and notes the stall; the
    // window it mapped, or the failure.
    QString openWindow(const Atspi::Node& button, const QString& measure, const QString& window, uint32_t* opened);
    // Renames `target` through its context menu (Open, Rename, …) to
    // `newName`, timing the Return as `measure` and noting the stall as
    // `stall`; the failure, or empty.
    QString renameByMenu(const Atspi::Node& target, const QString& newName, const QString& measure,
                         const QString& stall);

    ScaleRun& m_run;
    AppWindows& m_windows;
    StallProbe& m_probe;
    Atspi& m_atspi;
    UserActions m_act;
    uint32_t m_library;
    QString m_shots;
    QList<QString> m_failed; // steps that could not be done
};

} // namespace kestrum::bench
