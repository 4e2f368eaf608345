#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <memory>

namespace kestrum::bench {

// A desktop of the harness's own: Xvfb on the given display, openbox as the
// window manager, trayer as the system tray, a session bus that starts no
// services (a package's installed service file would otherwise start
// another kestrum) and the accessibility bus on it (at-spi-bus-launcher),
// with its registry running, through which the harness finds controls.
// Processes are started with argument vectors.
class XDesktop {
public:
    XDesktop(const QString& display, const QString& workFolder);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // Starts everything and waits until the tray owns its selection.
    bool start(QString* error);
    QByteArray display() const { return m_display.toUtf8(); }
    QString busAddress() const { return m_busAddress; }

private:
    bool trayOwned();
    // Has the accessibility bus start its registry now.
    static bool startRegistry(const QDBusConnection& session);
    static void stop(QProcess& process);

    QString m_display;
    QString m_work;
    QProcess m_xvfb;
    QProcess m_openbox;
    QProcess m_trayer;
    QProcess m_bus;
    QProcess m_atspi;
    QString m_busAddress;
};

} // namespace kestrum::bench
