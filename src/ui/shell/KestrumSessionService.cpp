#include "ui/shell/KestrumSessionService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>

namespace kestrum {

const QString KestrumSessionService::serviceName = QStringLiteral("org.kestrum.Kestrum");
const QString KestrumSessionService::objectPath = QStringLiteral("/org/kestrum/Kestrum");
const QString KestrumSessionService::interfaceName = QStringLiteral("org.kestrum.Kestrum");

KestrumSessionService::KestrumSessionService(QObject* parent)
    : QObject(parent)
{
}

KestrumSessionService::Registration KestrumSessionService::registerOn(QDBusConnection bus)
{
    if (!bus.isConnected())
        return Registration::noBus;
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
    bus.unregisterObject(objectPath);
    return reply.isValid() ? Registration::alreadyRunning : Registration::noBus;
}

bool KestrumSessionService::askRunningInstanceToShowLibrary(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                             QStringLiteral("ShowLibrary"));
    // A local loop rather than a blocking call: the answer may come from an
    // object served by this very thread.
    const QDBusPendingCall pending = bus.asyncCall(call, 5000);
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!watcher.isFinished())
        loop.exec();
    return !watcher.isError() && watcher.reply().type() == QDBusMessage::ReplyMessage;
}

void KestrumSessionService::SaveText(const QString& text)
{
    emit saveTextRequested(text);
}

void KestrumSessionService::SaveImage(const QByteArray& imageData)
{
    emit saveImageRequested(imageData);
}

void KestrumSessionService::ShowLibrary()
{
    emit showLibraryRequested();
}

} // namespace kestrum
