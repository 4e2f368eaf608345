#include "WorkspaceMonitor.h"

#include "core/async/ThenLater.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <limits>

namespace kestrum {

WorkspaceMonitor::WorkspaceMonitor(FrontmostApplicationProvider& provider, qint64 ownProcessIdentifier,
                                   FrontmostApplicationProvider* workerProvider)
    : m_provider(provider)
    , m_ownProcessIdentifier(ownProcessIdentifier >= 0 ? ownProcessIdentifier : QCoreApplication::applicationPid())
    , m_workerProvider(workerProvider)
{
    // One thread: the provider is asked one call at a time, in the order asked.
    m_questions.setMaxThreadCount(1);
    m_questions.setObjectName(QStringLiteral("kestrum frontmost application"));
}

WorkspaceMonitor::~WorkspaceMonitor()
{
    // A question still on the worker uses the provider, which may go next.
    m_questions.waitForDone();
}

std::optional<SourceApplicationSnapshot> WorkspaceMonitor::captureSourceApplication()
{
    const std::optional<FrontmostApplication> front = m_provider.frontmostApplication();
    if (!front)
        return std::nullopt;
    return snapshotFor(*front, m_ownProcessIdentifier);
}

void WorkspaceMonitor::captureSourceApplicationLater(QObject* context, Answer answer)
{
    const qint64 own = m_ownProcessIdentifier;
    const auto deliver = [own, answer = std::move(answer)](const std::optional<FrontmostApplication>& front) {
        answer(front ? snapshotFor(*front, own) : std::nullopt);
    };
    if (!m_workerProvider) {
        // Posted, not called: the answer never comes before this returns.
        QTimer::singleShot(0, context, [deliver, front = m_provider.frontmostApplication()] { deliver(front); });
        return;
    }
    FrontmostApplicationProvider* provider = m_workerProvider;
    thenLater(QtConcurrent::run(&m_questions, [provider] { return provider->frontmostApplication(); }), context,
              deliver);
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
