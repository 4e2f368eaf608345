#pragma once

#include <QObject>

namespace kestrum {

// Tells when a system tray (a panel's notification area) starts, so an icon
// that found no tray at launch can dock then. Main thread only.
class TrayHostMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TrayHostMonitor() override;

signals:
    // A tray host took over the tray of the screen (it started, or replaced
    // the one before it).
    void trayHostAppeared();
};

} // namespace kestrum
