#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace kestrum {

// The application's object on the session bus: other programs hand it a text
// or the bytes of an image to save (never a path), and a second start of the
// application asks it to show the library. Each call is passed on as a signal
// on the main thread.
class KestrumSessionService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kestrum.Kestrum")
public:
    static const QString serviceName;
    static const QString objectPath;
    static const QString interfaceName;

    explicit KestrumSessionService(QObject* parent = nullptr);

    enum class Registration { registered, alreadyRunning, noBus };
    // Exports the object and claims the service name on `bus`.
    Registration registerOn(QDBusConnection bus);

    // Asks the instance that holds the name on `bus` to show its library.
    static bool askRunningInstanceToShowLibrary(QDBusConnection bus);

public slots:
    Q_SCRIPTABLE void SaveText(const QString& text);
    Q_SCRIPTABLE void SaveImage(const QByteArray& imageData);
    Q_SCRIPTABLE void ShowLibrary();

signals:
    void saveTextRequested(const QString& text);
    void saveImageRequested(const QByteArray& imageData);
    void showLibraryRequested();
};

} // namespace kestrum
