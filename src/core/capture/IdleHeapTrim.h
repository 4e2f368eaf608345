#pragma once

#include "platform/HeapTrim.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace kestrum {

// Hands the heap that a burst of work freed back to the system once the
// work has been quiet for a while. glibc keeps freed memory in its arenas,
// so after a few captures (analysers, tag statistics, vectors) the process
// would otherwise stay at its peak for the rest of the run. The trim runs
// on a pool thread. Main thread only.
class IdleHeapTrim : public QObject {
    Q_OBJECT
public:
    explicit IdleHeapTrim(std::chrono::milliseconds quiet, std::function<void()> trim = &HeapTrim::trim,
                          QObject* parent = nullptr);

    // Some work ended: the trim comes `quiet` after the last of these.
    void noteWork();

private:
    QTimer m_timer;
    std::function<void()> m_trim;
};

} // namespace kestrum
