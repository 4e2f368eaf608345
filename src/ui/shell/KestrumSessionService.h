#pragma once

#include "core/workspace/SourceApplicationSnapshot.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kestrum {

// The application's object on the session bus: other programs hand it a text
// or the bytes of an image to save (never a path), and a second start of the
// application asks it to show the library. SaveText and SaveImage reply with
// the outcome's name ("saved", "duplicate", "noSelection", "tooLong",
// "tooLarge", "failed") once the capture has ended.
class KestrumSessionService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kestrum.Kestrum")
public:
    static const QString serviceName;
    static const QString objectPath;
    static const QString interfaceName;

    // Runs exactly once with the outcome's name; may be called later, from
    // the main thread.
    using Reply = std::function<void(const QString& outcome)>;
    // The program that made the call, as far as the bus knows it.
    using Caller = std::optional<SourceApplicationSnapshot>;
    using TextHandler = std::function<void(const QString& text, const Caller& caller, Reply reply)>;
    using ImageHandler = std::function<void(const QByteArray& imageData, const Caller& caller, Reply reply)>;

    explicit KestrumSessionService(QObject* parent = nullptr);

    enum class Registration { registered, alreadyRunning, noBus };
    // Exports the object and claims the service name on `bus`.
    Registration registerOn(QDBusConnection bus);

    // What a second start learned from the instance it asked.
    struct ShowLibraryAnswer {
        bool shown = false;
        // Why not, for the terminal; empty when shown.
        QString problem;
    };
    static constexpr int showLibraryTimeoutMs = 5000;
    // Asks the instance that holds the name on `bus` to show its library,
    // waiting at most `timeoutMs` for its answer.
    static ShowLibraryAnswer askRunningInstanceToShowLibrary(QDBusConnection bus,
                                                             int timeoutMs = showLibraryTimeoutMs);

    void setTextHandler(TextHandler handler) { m_textHandler = std::move(handler); }
    void setImageHandler(ImageHandler handler) { m_imageHandler = std::move(handler); }

public slots:
    Q_SCRIPTABLE QString SaveText(const QString& text);
    Q_SCRIPTABLE QString SaveImage(const QByteArray& imageData);
    Q_SCRIPTABLE void ShowLibrary();

signals:
    void showLibraryRequested();

private:
    // The reply to the call being served; answers at once outside D-Bus.
    Reply deferredReply(const std::shared_ptr<QString>& immediate);
    // Runs `then` with the program that made the call being served, once the
    // bus has named its process; at once, with none, outside D-Bus.
    void withCaller(std::function<void(const Caller&)> then);
    // The caller from the bus's answer to GetConnectionUnixProcessID.
    static Caller callerWithPid(const QDBusMessage& pidReply);
    // Hands `data` and its caller to the handler `handler` names, as it is
    // when the bus has answered; the outcome as SaveText and SaveImage give it.
    template<typename Handler, typename Data>
    QString save(Handler KestrumSessionService::*handler, const Data& data);

    TextHandler m_textHandler;
    ImageHandler m_imageHandler;
};

} // namespace kestrum
