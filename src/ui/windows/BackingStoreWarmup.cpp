#include "BackingStoreWarmup.h"

#include <QBackingStore>
#include <QImage>
#include <QThreadPool>
#include <QWidget>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace kestrum {

void BackingStoreWarmup::start(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    QBackingStore* store = window->backingStore();
    if (!store)
        return;
    // The first sync resizes the store only when its size differs, so
    // sizing it here makes the memory the first paint uses.
    if (store->size() != window->size())
        store->resize(window->size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto* image = static_cast<const QImage*>(device);
    if (image->isNull())
        return;
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(image->constBits());
    const auto first = begin & ~(pageSize - 1);
    const auto length = static_cast<std::size_t>(begin + std::uintptr_t(image->sizeInBytes()) - first);
    // Populating changes no byte: it only maps the pages writable. A store
    // replaced meanwhile leaves the range unmapped, and the call then fails
    // without effect.
    QThreadPool::globalInstance()->start([first, length] {
        ::madvise(reinterpret_cast<void*>(first), length, MADV_POPULATE_WRITE);
    });
}

} // namespace kestrum
