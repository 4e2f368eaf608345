#pragma once

#include "core/workspace/SourceApplicationSnapshot.h"
#include "platform/FrontmostApplicationProvider.h"

#include <QThreadPool>
#include <functional>
#include <optional>

class QObject;

namespace kestrum {

// Takes the snapshot of the frontmost application at the moment a capture
// starts, and refuses when that application is this one. Keeps nothing
// between calls. Main thread only.
class WorkspaceMonitor {
public:
    using Answer = std::function<void(const std::optional<SourceApplicationSnapshot>& snapshot)>;

    // `ownProcessIdentifier` is the process whose windows are refused: this
    // one, unless a test stands in for another process. `workerProvider`, if
    // any, may be asked from a worker thread, one call at a time.
    explicit WorkspaceMonitor(FrontmostApplicationProvider& provider, qint64 ownProcessIdentifier = -1,
                              FrontmostApplicationProvider* workerProvider = nullptr);
    ~WorkspaceMonitor();
    WorkspaceMonitor(const WorkspaceMonitor&) = delete;
    WorkspaceMonitor& operator=(const WorkspaceMonitor&) = delete;

    // Nothing when no application is in front, its trimmed name is empty,
    // the name contains "Kestrum" in any letter case, or it is this process.
    std::optional<SourceApplicationSnapshot> captureSourceApplication();
    // The same snapshot, answered on a later turn of `context`'s thread and
    // in the order asked. With a worker provider the window system is asked
    // off the main thread, which then never waits for its answers. Nothing
    // is answered once `context` is gone.
    void captureSourceApplicationLater(QObject* context, Answer answer);

    // The filter on its own: `ownProcessIdentifier` is this process's pid.
    static std::optional<SourceApplicationSnapshot> snapshotFor(const FrontmostApplication& application,
                                                                qint64 ownProcessIdentifier);

private:
    FrontmostApplicationProvider& m_provider;
    qint64 m_ownProcessIdentifier;
    FrontmostApplicationProvider* m_workerProvider;
    // Where the worker provider is asked. Its own serial queue, not the
    // shared pool: a capture must not wait behind long index builds.
    QThreadPool m_questions;
};

} // namespace kestrum
