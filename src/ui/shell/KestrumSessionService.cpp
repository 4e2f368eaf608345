/*
 * Serves the application's D-Bus object and, in a second start, calls the one already running.
 * SaveText and SaveImage both go through save, which prepares a reply, asks the bus for the
 * caller's process and only then runs the handler, so the main thread never blocks on the bus.
 * Called directly instead of over D-Bus, the same path runs straight through and the outcome is
 * the return value. The D-Bus context is valid only while a slot is being served, so what a later
 * answer needs is copied first.
 */
#include "ui/shell/KestrumSessionService.h"

#include "core/shell/ServiceRequest.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QFile>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <limits>
#include <memory>

namespace kestrum {

const QString KestrumSessionService::serviceName = QStringLiteral("org.kestrum.Kestrum");
const QString KestrumSessionService::objectPath = QStringLiteral("/org/kestrum/Kestrum");
// Must equal the "D-Bus Interface" class info in the header, since the exported slots are reached
// under that name.
const QString KestrumSessionService::interfaceName = QStringLiteral("org.kestrum.Kestrum");

KestrumSessionService::KestrumSessionService(QObject* parent)
    : QObject(parent)
{
}

KestrumSessionService::Registration KestrumSessionService::registerOn(QDBusConnection bus)
{
    if (!bus.isConnected())
        return Registration::noBus;
    // Exported before the name is claimed, so a program that sees the name finds the object behind
    // it.
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots))
        return Registration::noBus;
    // Not queued: a second instance must learn at once that it is second.
    QDBusConnectionInterface* busInterface = bus.interface();
    if (!busInterface) {
        bus.unregisterObject(objectPath);
        return Registration::noBus;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = busInterface->registerService(
        serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Registration::registered;
    // Without the name the object is withdrawn again. A valid reply here means another process
    // holds the name; an invalid one means the bus could not be asked.
    bus.unregisterObject(objectPath);
    return reply.isValid() ? Registration::alreadyRunning : Registration::noBus;
}

KestrumSessionService::ShowLibraryAnswer KestrumSessionService::askRunningInstanceToShowLibrary(QDBusConnection bus,
                                                                                                int timeoutMs)
{
    if (!bus.isConnected())
        return {false, QStringLiteral("kestrum: no session bus to reach the running instance")};
    const QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                             QStringLiteral("ShowLibrary"));
    // A local loop rather than a blocking call: the answer may come from an
    // object served by this very thread.
    const QDBusPendingCall pending = bus.asyncCall(call, timeoutMs);
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // A call that failed at once may already be finished, and a loop entered then might never be
    // told to quit.
    if (!watcher.isFinished())
        loop.exec();
    if (!watcher.isError() && watcher.reply().type() == QDBusMessage::ReplyMessage)
        return {true, {}};

    // Without a word the user would not know why nothing opened.
    QString running = QStringLiteral("Kestrum is already running");
    if (QDBusConnectionInterface* busInterface = bus.interface()) {
        // The process number only enriches the message; without it the text simply omits it.
        const QDBusReply<uint> pid = busInterface->servicePid(serviceName);
        if (pid.isValid())
            running += QStringLiteral(" (process %1)").arg(pid.value());
    }
    const QDBusError error = watcher.error();
    // No answer in time is told apart from a refusal, as the user can act on it. With the default
    // 5000 ms the text says 5 seconds.
    if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout)
        return {false, QStringLiteral("kestrum: %1 but did not answer within %2 seconds; it may be stopped or "
                                      "hanging. Resume it (kill -CONT) or end it, then start Kestrum again.")
                           .arg(running)
                           .arg(timeoutMs / 1000.0)};
    return {false, QStringLiteral("kestrum: %1 but could not be asked to show its library: %2")
                       .arg(running, error.message())};
}

KestrumSessionService::Reply KestrumSessionService::deferredReply(const std::shared_ptr<QString>& immediate)
{
    // A direct caller gets its outcome through the shared string, which save reads on returning. A
    // reply given after that still has a valid string to write to, but nobody reads it.
    if (!calledFromDBus())
        return [immediate](const QString& outcome) { *immediate = outcome; };
    // The capture may end long after this call returns: answer then.
    setDelayedReply(true);
    // Message and connection are copied now, because neither can be asked for once the slot has
    // returned.
    QDBusMessage reply = message().createReply();
    QDBusConnection bus = connection();
    return [reply, bus](const QString& outcome) mutable {
        reply << outcome;
        bus.send(reply);
    };
}

KestrumSessionService::Caller KestrumSessionService::callerWithPid(const QDBusMessage& pidReply)
{
    if (pidReply.type() != QDBusMessage::ReplyMessage || pidReply.arguments().size() != 1)
        return std::nullopt;
    bool valid = false;
    const uint pid = pidReply.arguments().constFirst().toUInt(&valid);
    // Zero names no process, and a number above the qint32 range would turn negative in the
    // snapshot.
    if (!valid || pid == 0 || pid > uint(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    // The kernel's short name of the process; a caller cannot forge its pid here.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The kernel ends the name with a newline, which trimmed() removes.
    const QString name = QString::fromUtf8(comm.read(64)).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    SourceApplicationSnapshot snapshot;
    snapshot.processIdentifier = qint32(pid);
    snapshot.processIdentifierVerified = true;
    snapshot.name = name;
    return snapshot;
}

void KestrumSessionService::withCaller(std::function<void(const Caller&)> then)
{
    // Runs before returning, which is what lets save hand back an immediate outcome.
    if (!calledFromDBus()) {
        then(std::nullopt);
        return;
    }
    // Asked without waiting: the bus may be slow to answer under load, and
    // the main thread would stand still meanwhile.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    // The sender's unique name on the bus, available only while its call is being served.
    ask << message().service();
    auto* watcher = new QDBusPendingCallWatcher(connection().asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        // If the bus answers with an error, callerWithPid gives no caller and the capture still
        // goes ahead.
        then(callerWithPid(watcher->reply()));
    });
}

// The handler is passed as a pointer to the member, not as its value, so it can be looked up
// afresh later. For SaveText, Handler is TextHandler and Data is QString.
template<typename Handler, typename Data>
QString KestrumSessionService::save(Handler KestrumSessionService::*handler, const Data& data)
{
    // Checked before the reply is deferred, so this outcome goes back as an ordinary return value.
    if (!(this->*handler))
        return ServiceRequest::Outcome::failed;
    // Outside D-Bus the answer is whatever the handler gave before returning.
    const auto immediate = std::make_shared<QString>();
    Reply reply = deferredReply(immediate);
    withCaller([this, handler, data, reply](const Caller& caller) {
        // The handler may have been replaced or cleared while the bus was asked. The caller is
        // still waiting then, so it has to be sent an outcome.
        if (const Handler& handle = this->*handler)
            handle(data, caller, reply);
        else
            reply(ServiceRequest::Outcome::failed);
    });
    // Over D-Bus this value is not sent, as the delayed reply takes its place.
    return *immediate;
}

QString KestrumSessionService::SaveText(const QString& text)
{
    return save(&KestrumSessionService::m_textHandler, text);
}

QString KestrumSessionService::SaveImage(const QByteArray& imageData)
{
    return save(&KestrumSessionService::m_imageHandler, imageData);
}

void KestrumSessionService::ShowLibrary()
{
    // The slot's empty reply goes out after this returns, and that reply is what the second start
    // waits for.
    emit showLibraryRequested();
}

} // namespace kestrum
