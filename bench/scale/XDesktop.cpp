/*
 * Brings up a private desktop in dependency order and takes it down in reverse. start() launches
 * one process after another, and most steps wait for a visible sign of readiness: a socket file,
 * an X reply, a printed address, a bus name or a selection owner. The bus address read from the
 * daemon goes into the environment of the processes started after it. The first failure fills the
 * error text and returns false, leaving whatever already runs to the destructor, which skips
 * processes that are not running.
 */
#include "XDesktop.h"

#include "XcbScreen.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdlib>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

namespace kestrum::bench {
namespace {

// One budget for all the polling in start(), not one per step: the timer begins right after Xvfb
// is launched and is not restarted, so a slow server leaves less time for the tray.
constexpr int kStartMs = 15000;
const char* const kAtSpiBusLauncher = "/usr/libexec/at-spi-bus-launcher";

// The %1 becomes the work folder, where the daemon makes a socket under a name it picks itself;
// that is why the address has to be read back from its output. No service directory is listed, so
// the daemon finds nothing to activate by name.
const char* const kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// A desktop draws its background once, at the start of the session: the
// screen memory under every window has been written before anything is
// measured. Bare Xvfb leaves it untouched until a window is first drawn
// there, and the server's first write of those pages (about 1,100 page
// faults under the library window here, each a trap to the hypervisor)
// would be timed as the application's first open.
bool paintBackground(const QString& display)
{
    uint32_t root = 0;
    xcb_connection_t* c = connectToScreen(display.toUtf8(), root);
    bool painted = false;
    if (!xcb_connection_has_error(c)) {
        const uint32_t grey = 0x3c4650;
        xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXEL, &grey);
        // Width and height 0 mean "to the edge of the window", so this fills the whole root with
        // the pixel set just before. That attribute alone draws nothing.
        xcb_clear_area(c, 0, root, 0, 0, 0, 0);
        // Drawn once the server has answered what was sent before.
        auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        painted = focus != nullptr;
        std::free(focus);
    }
    // A connection in error must be disconnected as well, since xcb still allocates it. This
    // matters here because start() calls the function repeatedly until it succeeds.
    xcb_disconnect(c);
    return painted;
}

} // namespace

XDesktop::XDesktop(const QString& display, const QString& workFolder)
    : m_display(display)
    , m_work(workFolder)
{
}

XDesktop::~XDesktop()
{
    // The exact reverse of the start order: the X clients go before their server, and the
    // accessibility launcher before the session bus it is registered on.
    stop(m_trayer);
    stop(m_openbox);
    stop(m_atspi);
    stop(m_bus);
    stop(m_xvfb);
}

// Asks first and kills after 3 s, so one stubborn process can hold up the destructor for about 6
// s. A process that was not started returns at once, which makes this usable after a start() that
// failed halfway.
void XDesktop::stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// The tray selection is named after the screen number: for ":202" xcb reports screen 0 and the
// name is "_NET_SYSTEM_TRAY_S0". An owner of none means no tray has claimed it yet. A failed
// connection or reply counts as not owned, so the caller simply polls again.
bool XDesktop::trayOwned()
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(m_display.toUtf8().constData(), &screenNumber);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber);
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData()),
                                           nullptr);
        if (atom) {
            auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_WINDOW_NONE;
            std::free(owner);
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return owned;
}

bool XDesktop::start(QString* error)
{
    // Dropping the colon turns ":202" into /tmp/.X11-unix/X202, so the display must be a colon and
    // a bare number. The check comes before the launch because afterwards the file is the sign
    // that our own server is up.
    const QString socket = QStringLiteral("/tmp/.X11-unix/X") + m_display.mid(1);
    if (QFile::exists(socket)) {
        *error = QStringLiteral("display %1 is in use (%2 exists)").arg(m_display, socket);
        return false;
    }
    m_xvfb.setStandardOutputFile(m_work + QStringLiteral("/xvfb.log"));
    m_xvfb.setStandardErrorFile(m_work + QStringLiteral("/xvfb.log"));
    m_xvfb.start(QStringLiteral("Xvfb"), {m_display, QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    QElapsedTimer timer;
    timer.start();
    auto waitFor = [&](const std::function<bool()>& ready) {
        while (!ready()) {
            if (timer.elapsed() > kStartMs)
                return false;
            QThread::msleep(20);
        }
        return true;
    };
    // The wait also ends when Xvfb has exited, so a server that dies early is reported at once
    // instead of after the whole budget. The second test tells the two outcomes apart.
    if (!waitFor([&] { return QFile::exists(socket) || m_xvfb.state() == QProcess::NotRunning; })
        || m_xvfb.state() == QProcess::NotRunning) {
        *error = QStringLiteral("Xvfb did not start on %1").arg(m_display);
        return false;
    }
    // The socket file can exist before the server answers clients, so painting doubles as the
    // readiness test and is repeated until a reply arrives.
    if (!waitFor([&] { return paintBackground(m_display); })) {
        *error = QStringLiteral("Xvfb on %1 does not answer").arg(m_display);
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    // The inherited address would lead children to the user's own session bus. The private one
    // takes its place once the daemon has printed it.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QFile config(m_work + QStringLiteral("/bus.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write(QString::fromLatin1(kBusConfig).arg(m_work).toUtf8()) < 0) {
        *error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    // Closing flushes the file, which must be complete before the daemon reads it.
    config.close();
    m_bus.setProcessEnvironment(env);
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000)) {
        *error = QStringLiteral("no session bus (dbus-daemon)");
        return false;
    }
    m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);

    // The accessibility bus: its launcher owns org.a11y.Bus on the session
    // bus and runs the bus itself; its socket goes under a runtime folder of
    // the harness's own.
    const QString runtime = m_work + QStringLiteral("/desktop-runtime");
    QDir().mkpath(runtime);
    // A runtime folder is expected to be accessible to its owner only.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A copy, so that the changed runtime folder reaches the launcher but not openbox and trayer,
    // which get env.
    QProcessEnvironment a11yEnv = env;
    a11yEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_atspi.setProcessEnvironment(a11yEnv);
    m_atspi.setStandardOutputFile(m_work + QStringLiteral("/desktop.log"), QIODevice::Append);
    m_atspi.setStandardErrorFile(m_work + QStringLiteral("/desktop.log"), QIODevice::Append);
    m_atspi.start(QString::fromLatin1(kAtSpiBusLauncher), {QStringLiteral("--launch-immediately")});
    QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("scale-desktop"));
    const bool a11y = waitFor([&] {
                          return m_atspi.state() == QProcess::NotRunning
                                 || bus.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value();
                      })
                      && m_atspi.state() != QProcess::NotRunning;
    if (!a11y) {
        QDBusConnection::disconnectFromBus(QStringLiteral("scale-desktop"));
        *error = QStringLiteral("no accessibility bus (%1)").arg(QString::fromLatin1(kAtSpiBusLauncher));
        return false;
    }
    // Its registry runs from here on, as on a desktop whose screen reader
    // is on: started by the first application's connection, its start
    // would be timed as that application's.
    const bool registry = startRegistry(bus);
    QDBusConnection::disconnectFromBus(QStringLiteral("scale-desktop"));
    if (!registry) {
        *error = QStringLiteral("the accessibility registry did not start");
        return false;
    }

    for (QProcess* p : {&m_openbox, &m_trayer}) {
        p->setProcessEnvironment(env);
        p->setStandardOutputFile(m_work + QStringLiteral("/desktop.log"), QIODevice::Append);
        p->setStandardErrorFile(m_work + QStringLiteral("/desktop.log"), QIODevice::Append);
    }
    m_openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QThread::msleep(300);
    m_trayer.start(QStringLiteral("trayer"),
                   {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                    QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                    QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("true"),
                    QStringLiteral("--transparent"), QStringLiteral("false")});
    if (!waitFor([&] { return trayOwned(); })) {
        *error = QStringLiteral("trayer did not take the tray selection");
        return false;
    }
    return true;
}

bool XDesktop::startRegistry(const QDBusConnection& session)
{
    const QDBusReply<QString> address =
        session.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                    QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (!address.isValid())
        return false;
    const QString name = QStringLiteral("scale-desktop-a11y");
    bool started = false;
    {
        // The inner scope drops this handle before the named connection is removed below; a live
        // copy would keep the connection open.
        QDBusConnection a11y = QDBusConnection::connectToBus(address.value(), name);
        started =
            a11y.isConnected() && a11y.interface()->startService(QStringLiteral("org.a11y.atspi.Registry")).isValid();
    }
    QDBusConnection::disconnectFromBus(name);
    return started;
}

} // namespace kestrum::bench
