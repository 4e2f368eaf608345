#pragma once

#include <QObject>
#include <atomic>
#include <memory>

namespace kestrum {

class AppModelContainer;
class KestrumSessionService;
class ShellComposition;
class UserDefaults;

// The one place that picks the concrete backends: the language analysers,
// the X11 services, the vision module and the capture road over them. main()
// owns it for the whole run; its header shows no backend, so nothing that
// includes it compiles xcb, lttoolbox or OpenCV.
//
// Process-wide engines (the tag engine, the category inference) are handed
// references to members here; on quit, and at the latest in the destructor,
// they are drained and emptied before those members go. Main thread only.
class ApplicationServices : public QObject {
    Q_OBJECT
public:
    ApplicationServices(UserDefaults& defaults, AppModelContainer& container, QObject* parent = nullptr);
    ~ApplicationServices() override;

    ShellComposition& shell();
    // Serves the session service's requests through the shell.
    void attachSessionService(KestrumSessionService& service);
    // The launch sequence of the shell, then the sentence embedder's build.
    void start();

private:
    void shutdown();

    struct Private;
    std::unique_ptr<Private> d;
    bool m_shutDown = false;
    // Read by background work that outlives a call (the analysis after a restore).
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
};

} // namespace kestrum
