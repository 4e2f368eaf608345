#include "WorkspaceMonitor.h"

#include <QCoreApplication>
#include <limits>

namespace kestrum {

WorkspaceMonitor::WorkspaceMonitor(FrontmostApplicationProvider& provider, qint64 ownProcessIdentifier)
    : m_provider(provider)
    , m_ownProcessIdentifier(ownProcessIdentifier >= 0 ? ownProcessIdentifier : QCoreApplication::applicationPid())
{
}

std::optional<SourceApplicationSnapshot> WorkspaceMonitor::captureSourceApplication()
{
    const std::optional<FrontmostApplication> front = m_provider.frontmostApplication();
    if (!front)
        return std::nullopt;
    return snapshotFor(*front, m_ownProcessIdentifier);
}

std::optional<SourceApplicationSnapshot> WorkspaceMonitor::snapshotFor(const FrontmostApplication& application,
                                                                       qint64 ownProcessIdentifier)
{
    const QString name = application.name.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    // "Kestrum Pro" contains "Kestrum", so one containment test covers both.
    if (name.contains(QStringLiteral("Kestrum"), Qt::CaseInsensitive))
        return std::nullopt;
    const qint64 pid = application.window.processIdentifier;
    // Even a claimed pid equal to ours is refused: refusing is the safe side.
    if (pid > 0 && pid == ownProcessIdentifier)
        return std::nullopt;

    SourceApplicationSnapshot snapshot;
    const bool fits = pid > 0 && pid <= std::numeric_limits<qint32>::max();
    snapshot.processIdentifier = fits ? qint32(pid) : 0;
    snapshot.processIdentifierVerified = fits && application.window.processIdentifierVerified;
    snapshot.name = name;
    if (!application.bundleIdentifier.isEmpty())
        snapshot.bundleIdentifier = application.bundleIdentifier;
    snapshot.windowId = application.window.windowId;
    return snapshot;
}

} // namespace kestrum
