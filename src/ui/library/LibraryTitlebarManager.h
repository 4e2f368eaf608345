#pragma once

#include "core/library/TitlebarGeometry.h"

#include <QObject>
#include <QPointer>

class QMainWindow;

namespace kestrum {

class LibraryTitlebarArea;
class LibraryToolbarState;
class LibraryToolbarView;

// Puts the library window's title-zone accessories in place and keeps them in
// shape: a leading spacer, the sidebar toggle right after it, and the toolbar
// strip (LibraryToolbarView over LibraryToolbarState::shared()) below.
//
// The window manager's title bar cannot host our widgets, so the zone is the
// top of the window's client area: attach() installs it as the window's menu
// widget (above the central widget), a 28-high row for the spacer and toggle
// over the 52-high toolbar strip. The geometry is TitlebarGeometry's: the
// toggle at x = 204 while the sidebar is expanded, 16 right of the (here
// empty) window-controls zone while it is collapsed; calibrated 0, 0.1, 0.3
// and 0.6 s after attaching, refreshed after every resize and after the
// window comes back from being minimised.
//
// Everything is mounted once in the manager's life, into the first window.
// Main thread only.
class LibraryTitlebarManager : public QObject, private TitlebarSlots {
    Q_OBJECT
public:
    // The process-wide manager, made on first use and never released.
    static LibraryTitlebarManager& shared();

    // A manager of its own (tests); `state` is what its toolbar shows.
    explicit LibraryTitlebarManager(LibraryToolbarState& state, QObject* parent = nullptr);
    ~LibraryTitlebarManager() override;

    // Mounts the accessories into `window` and schedules the calibrations.
    // A second call for the same window after the toggle was mounted changes
    // nothing (not even the collapsed state).
    void attach(QWidget* toggle, QMainWindow* window, bool collapsed);
    // Animates the spacer to the collapsed or expanded geometry over 0.25 s.
    // Nothing happens for the current state or before attach().
    void setCollapsed(bool collapsed);

    // The zone's height in the window: at least 28.
    static qreal titlebarZoneHeight(QMainWindow* window);

    bool isCollapsed() const { return m_geometry.isCollapsed(); }
    qreal trafficLightsRight() const { return m_geometry.trafficLightsRight(); }
    QMainWindow* window() const;

    // For the window's full-screen re-measure, in this order of use.
    void setSpacerAWidth(qreal width);
    void syncAccessoryHeights();
    void syncBottomAccessorySize();
    // The calibration and the refresh the timers and window events run.
    void calibrate();
    void refresh();
    // True from attach() until its last scheduled calibration has run.
    bool calibrationsPending() const { return m_pendingCalibrations > 0; }

    LibraryTitlebarArea* area() const { return m_area; }
    QWidget* toggleHost() const { return m_toggleHost; }
    QWidget* spacer() const { return m_spacer; }
    LibraryToolbarView* toolbar() const { return m_toolbar; }

signals:
    // The last calibration attach() scheduled has run.
    void calibrationsDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // TitlebarSlots over the window and the area.
    qreal windowFrameHeight() const override;
    QRectF contentLayoutRect() const override;
    std::optional<qreal> closeButtonCenterFromBottom() const override;
    bool hasSpacer() const override;
    QSizeF spacerSize() const override;
    void setSpacerSize(const QSizeF& size) override;
    bool hasToggle() const override;
    qreal toggleX() const override;
    QSizeF toggleSize() const override;
    void setToggleSize(const QSizeF& size) override;
    bool hasBottom() const override;
    QSizeF bottomSize() const override;
    void setBottomSize(const QSizeF& size) override;
    void layoutNow() override;
    void beginAnimation(int durationMs) override;
    void endAnimation() override;

    void registerObservers(QMainWindow* window);
    void mountSpacerA();
    void mountToggle();
    void mountBottomAccessory();
    void scheduleCalibration();
    LibraryTitlebarArea* ensureArea();

    LibraryToolbarState& m_state;
    TitlebarGeometry m_geometry;
    // Held as a plain widget: while the window is being destroyed it is no
    // longer a QMainWindow, and its last events still reach the filter.
    QPointer<QWidget> m_window;
    QMainWindow* m_mainWindow = nullptr; // valid while m_window is
    QPointer<QWidget> m_pendingToggle;
    LibraryTitlebarArea* m_area = nullptr;
    QWidget* m_spacer = nullptr;
    QWidget* m_toggleHost = nullptr;
    LibraryToolbarView* m_toolbar = nullptr;
    int m_spacerIndex = -1;
    int m_toggleIndex = -1;
    int m_pendingCalibrations = 0;
    bool m_observing = false;
};

} // namespace kestrum
