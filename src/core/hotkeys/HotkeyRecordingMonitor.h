#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;

namespace kestrum {

class HotkeyManager;

// The application-wide key-event monitor of a hot-key recording: while the
// manager records, every key event addressed to one of the application's own
// windows is turned into stored form and given to the manager, which decides
// whether it is consumed. Install it once on the application object; it does
// nothing while no recording runs.
class HotkeyRecordingMonitor : public QObject {
    Q_OBJECT
public:
    explicit HotkeyRecordingMonitor(HotkeyManager& manager, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);

    QPointer<HotkeyManager> m_manager;
};

} // namespace kestrum
