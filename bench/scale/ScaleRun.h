#pragma once

#include "FrameTiles.h"

#include <QDBusConnection>
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kestrum::bench {

class AppProcess;
class Atspi;
class LibrarySteps;
class FileArrivals;
class StallProbe;

// One library size, measured as a user meets it: a generated library of
// `count` prompts in a home of its own, the real application started on the
// harness's desktop, then launch, idle memory, text captures over D-Bus, the
// first library open, search keystrokes, the library window's operations
// (sidebar rename and delete, statistics, tags window, editor menu) and a
// second launch. Every step
// notes the longest wait of the application's main thread (StallProbe).
class ScaleRun {
public:
    struct Settings {
        QString program;
        QString work;     // this run's folder
        QString lexicons; // compiled lexicons shared by every home
        QString busAddress;
        QByteArray display;
        int count = 0;
        int captures = 100;
        int afterCapturesWaitMs = 60000;
        int settleCapMs = 300000;
    };
    using Figures = QList<QPair<QString, QString>>; // row name, value, in order

    ScaleRun(Settings settings, AppWindows& windows, StallProbe& probe, Atspi& atspi);
    ~ScaleRun();

    // False when a step could not be run at all (the figures so far are kept).
    bool run();
    const Figures& figures() const { return m_figures; }

    // For the steps: a row of the table, the step's longest stall as a row,
    // waiting on the harness's events, and whether the application runs.
    void note(const QString& row, const QString& value);
    void noteStall(const QString& step);
    // Runs the event loops (ours, the X events, the file events) until
    // `done` holds or `timeoutMs` passed; false on timeout.
    bool spinUntil(const std::function<bool()>& done, int timeoutMs);
    void spin(int ms);
    // Waits until the window's pixels have not changed for `quietMs` while
    // its main thread kept answering; the time of their last change (0 when
    // they did not change from `before`). `changed`, when given, sees every
    // grab that differs from the one before it, with its time; `watch`, when
    // given, runs at every turn of the wait (not only at the window's grabs).
    qint64 lastChangeNs(unsigned window, const QByteArray& beforeData, int beforeWidth, int beforeHeight, int quietMs,
                        int timeoutMs, bool* blank, bool* timedOut,
                        const std::function<void(qint64, const AppWindows::Pixels&)>& changed = {},
                        const std::function<void()>& watch = {});
    bool appRunning() const;

private:
    bool prepareHome();
    bool generate();
    void measureFts();
    bool launch(const QString& label);
    // Seconds after which the process stayed idle; none within the cap.
    std::optional<double> waitIdle();
    QString idleSince(const std::optional<double>& seconds) const;
    void settle(const QString& label);
    void settleAfterOpen();
    void captureTexts();
    void waitAfterCaptures();
    bool openLibrary();
    // When the library window's first card first showed as it ends up.
    void noteFirstCard(const QList<QPair<qint64, FrameTiles>>& frames, qint64 start);
    void typeSearch();
    // Where the library window shows its list (window coordinates): the
    // largest part of the window right of the sidebar and below the search
    // field, found on the accessibility bus; empty when not found.
    QRect collectionArea(unsigned window);
    // SaveText calls while the library window is shown with its rows.
    void captureWithLibraryShown();
    // The window's operations (LibrarySteps) on the open library window.
    void windowSteps(LibrarySteps& steps);

    QString saveText(const QString& text, double* ms);

    Settings m_settings;
    AppWindows& m_windows;
    StallProbe& m_probe;
    Atspi& m_atspi;
    int m_saved = 0; // captures the application saved
    QProcessEnvironment m_env;
    std::unique_ptr<AppProcess> m_app;
    std::unique_ptr<FileArrivals> m_arrivals;
    QDBusConnection m_bus;
    long m_idleKiB = 0;
    QList<double> m_windowStalls;
    Figures m_figures;
};

} // namespace kestrum::bench
