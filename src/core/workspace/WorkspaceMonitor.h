#pragma once

#include "core/workspace/SourceApplicationSnapshot.h"
#include "platform/FrontmostApplicationProvider.h"

#include <optional>

namespace kestrum {

// Takes the snapshot of the frontmost application at the moment a capture
// starts, and refuses when that application is this one. Keeps nothing
// between calls. Main thread only.
class WorkspaceMonitor {
public:
    // `ownProcessIdentifier` is the process whose windows are refused: this
    // one, unless a test stands in for another process.
    explicit WorkspaceMonitor(FrontmostApplicationProvider& provider, qint64 ownProcessIdentifier = -1);

    // Nothing when no application is in front, its trimmed name is empty,
    // the name contains "Kestrum" in any letter case, or it is this process.
    std::optional<SourceApplicationSnapshot> captureSourceApplication();

    // The filter on its own: `ownProcessIdentifier` is this process's pid.
    static std::optional<SourceApplicationSnapshot> snapshotFor(const FrontmostApplication& application,
                                                                qint64 ownProcessIdentifier);

private:
    FrontmostApplicationProvider& m_provider;
    qint64 m_ownProcessIdentifier;
};

} // namespace kestrum
