#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace kestrum {

class WindowImagePrefetch;

// A window's first paint writes its whole backing store, and the first
// touch of each page of a fresh store is slow on some virtual machines
// (30-80 ms for the library window, in the painting thread). start() sizes
// the store as soon as the window is shown (or before, once its native
// window is made) and has a worker map and touch its pages (reads only)
// while the window manager maps the window. The main thread waits for the
// worker before anything could paint, resize or free the store. With a
// prefetch set, the display server reads the fresh store too, from another
// worker that nothing waits for.
class BackingStoreWarmup : public QObject {
    Q_OBJECT
public:
    // `window` is a top-level window whose native window is made; anything
    // else is left alone.
    // The future is the server's read, finished at once without a prefetch.
    static QFuture<bool> start(QWidget* window);
    // The display's own prefetch (not owned; null for none).
    static void setPrefetch(WindowImagePrefetch* prefetch);
    ~BackingStoreWarmup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BackingStoreWarmup(QWidget* window, QFuture<void> touch);
    void finish();

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    QFuture<void> m_touch;
    bool m_finished = false;
};

} // namespace kestrum
