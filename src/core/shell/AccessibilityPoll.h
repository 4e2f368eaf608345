#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace kestrum {

// Watches, once a second, until capture access arrives (on X11: the display
// offers key synthesis), then announces it once. Starting again replaces a
// running watch, which then ends without a word. Main thread only.
class AccessibilityPoll : public QObject {
    Q_OBJECT
public:
    using TrustCheck = std::function<bool()>;

    explicit AccessibilityPoll(TrustCheck isTrusted, QObject* parent = nullptr);

    // Checks at once, then every `intervalMs`, with no limit on the count.
    void start();
    void cancel();
    bool isRunning() const { return m_running; }

    static constexpr int intervalMs = 1000;

signals:
    void granted();

private:
    void check();

    TrustCheck m_isTrusted;
    QTimer m_timer;
    bool m_running = false;
};

} // namespace kestrum
