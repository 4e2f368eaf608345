#include "BackingStoreWarmup.h"

#include "platform/PageTouch.h"
#include "platform/WindowImagePrefetch.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdint>

namespace kestrum {

namespace {

WindowImagePrefetch* g_prefetch = nullptr;

const QImage* storeImage(QBackingStore* store)
{
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    const auto* image = static_cast<const QImage*>(device);
    return image->isNull() ? nullptr : image;
}

} // namespace

void BackingStoreWarmup::setPrefetch(WindowImagePrefetch* prefetch)
{
    g_prefetch = prefetch;
}

QFuture<bool> BackingStoreWarmup::start(QWidget* window)
{
    QFuture<bool> serverRead = QtFuture::makeReadyFuture(false);
    if (!window || !window->isWindow() || !window->windowHandle())
        return serverRead;
    QBackingStore* store = window->backingStore();
    if (!store)
        return serverRead;
    // The first sync resizes the store only when its size differs, so
    // sizing it here makes the memory the first paint uses.
    if (store->size() != window->size()) {
        const auto resize = [store, window] {
            store->resize(window->size());
            const QImage* image = storeImage(store);
            return image ? image->size() : QSize();
        };
        if (g_prefetch)
            serverRead = g_prefetch->makeAndPrefetch(resize, window->windowHandle()->winId());
        else
            resize();
    }
    const QImage* image = storeImage(store);
    if (!image)
        return serverRead;
    const auto begin = reinterpret_cast<std::uintptr_t>(image->constBits());
    const std::uintptr_t end = begin + std::uintptr_t(image->sizeInBytes());
    // On Qt's own pool, which is idle before the first paint: the first
    // expose waits for this, so it must not queue behind the library's reads.
    QFuture<void> touch = QtConcurrent::run(QThreadPool::globalInstance(), [begin, end] { touchPages(begin, end); });
    new BackingStoreWarmup(window, std::move(touch));
    return serverRead;
}

BackingStoreWarmup::BackingStoreWarmup(QWidget* window, QFuture<void> touch)
    : QObject(window)
    , m_window(window)
    , m_handle(window->windowHandle())
    , m_touch(std::move(touch))
{
    window->installEventFilter(this);
    m_handle->installEventFilter(this);
}

BackingStoreWarmup::~BackingStoreWarmup()
{
    // Destroyed with the window, before its store.
    m_touch.waitForFinished();
}

bool BackingStoreWarmup::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // Whatever may paint into the store, resize it or free it. Nothing is
    // painted before the first expose (an update request before it only
    // marks the window dirty), so the worker has the window manager's map.
    case QEvent::Expose:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::PlatformSurface:
        finish();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void BackingStoreWarmup::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_touch.waitForFinished();
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_handle)
        m_handle->removeEventFilter(this);
    deleteLater();
}

} // namespace kestrum
