#pragma once

#include "platform/TrayHostMonitor.h"

#include <xcb/xcb.h>

class QSocketNotifier;

namespace kestrum {

// Watches the owner of the tray selection `_NET_SYSTEM_TRAY_S<screen>` of
// Qt's screen through XFixes, on a private connection whose events are read
// as they arrive. Inert without a display or without XFixes.
class X11TrayHostMonitor : public TrayHostMonitor {
    Q_OBJECT
public:
    explicit X11TrayHostMonitor(QObject* parent = nullptr);
    ~X11TrayHostMonitor() override;

    bool isValid() const { return m_notifier != nullptr; }

private:
    void readEvents();

    xcb_connection_t* m_c = nullptr;
    quint8 m_notifyEvent = 0;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kestrum
