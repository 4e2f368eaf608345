/*
 * Copies a window's pixels out of a segment that this process and the X server both have attached.
 * read() asks ensure() for a segment that is large enough, lets the server fill it, and returns
 * its own copy of the bytes. A segment is kept between reads and replaced only when a larger area
 * is asked for. Once setting one up fails, m_unavailable stays set and later reads return nothing
 * without trying again.
 */
#include "SharedGrab.h"

#include <cstdlib>
#include <memory>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

namespace kestrum::bench {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

SharedGrab::~SharedGrab()
{
    release();
}

// Safe to call with nothing attached: the members are reset, so ensure() can call it before a
// first segment and the destructor after a failed one.
void SharedGrab::release()
{
    if (m_segment) {
        xcb_shm_detach(m_c, m_segment);
        xcb_flush(m_c);
        m_segment = 0;
    }
    if (m_memory) {
        shmdt(m_memory);
        m_memory = nullptr;
    }
    m_size = 0;
}

bool SharedGrab::ensure(std::size_t bytes)
{
    if (m_unavailable)
        return false;
    // A smaller area reuses the larger segment, so m_size is a capacity and not the size of the
    // last read.
    if (m_memory && bytes <= m_size)
        return true;
    release();
    // A request of an extension the server lacks would close the connection.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_c, &xcb_shm_id);
    if (!extension || !extension->present) {
        m_unavailable = true;
        return false;
    }
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        m_unavailable = true;
        return false;
    }
    void* memory = shmat(id, nullptr, 0);
    // The checked attach waits for the server's verdict, so the server holds the segment before it
    // is marked for removal below.
    xcb_generic_error_t* error = nullptr;
    const uint32_t segment = xcb_generate_id(m_c);
    if (memory != reinterpret_cast<void*>(-1))
        error = xcb_request_check(m_c, xcb_shm_attach_checked(m_c, segment, id, 0));
    else
        memory = nullptr;
    // Removed now: it goes when both sides have let it go, even if the harness dies.
    shmctl(id, IPC_RMID, nullptr);
    if (!memory || error) {
        std::free(error);
        if (memory)
            shmdt(memory);
        m_unavailable = true;
        return false;
    }
    m_segment = segment;
    m_memory = memory;
    m_size = bytes;
    return true;
}

std::optional<QByteArray> SharedGrab::read(uint32_t window, const QRect& area)
{
    // Four bytes a pixel: 1920 x 1080 needs 8,294,400 bytes. The product means nothing for an
    // empty area, which is why isEmpty() is tested before ensure() sees it.
    const std::size_t bytes = std::size_t(area.width()) * std::size_t(area.height()) * 4;
    if (area.isEmpty() || !ensure(bytes))
        return std::nullopt;
    Reply<xcb_shm_get_image_reply_t> image(
        xcb_shm_get_image_reply(m_c,
                                xcb_shm_get_image(m_c, window, static_cast<int16_t>(area.x()),
                                                  static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                                                  static_cast<uint16_t>(area.height()), ~0u,
                                                  XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
                                nullptr),
        &std::free);
    // The size must match exactly, since the caller takes the bytes as 32-bit rows without
    // padding.
    if (!image || image->depth < 24 || image->size != bytes)
        return std::nullopt;
    // This constructor copies the bytes, which matters because the next read overwrites the
    // segment.
    return QByteArray(static_cast<const char*>(m_memory), qsizetype(bytes));
}

} // namespace kestrum::bench
