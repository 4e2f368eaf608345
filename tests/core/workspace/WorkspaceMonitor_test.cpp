#include "core/workspace/WorkspaceMonitor.h"
#include "platform/fake/FakeFrontmostApplicationProvider.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

FrontmostApplication app(const QString& name, qint64 pid = 4242, const QString& bundle = "org.example.Editor",
                         bool verified = true)
{
    FrontmostApplication a;
    a.window = {0x2a00007, pid, verified};
    a.name = name;
    a.bundleIdentifier = bundle;
    return a;
}

constexpr qint64 kOwnPid = 777;

} // namespace

TEST(WorkspaceMonitor, RefusesNamesThatAreEmptyOrNameThisApplication)
{
    const char* refused[] = {
        "", "   ", "\n\t ", "Kestrum", "KESTRUM", "kestrum", "Kestrum Pro", "my kEsTrUm helper", "xkestrumx",
    };
    for (const char* name : refused)
        EXPECT_FALSE(WorkspaceMonitor::snapshotFor(app(QString::fromUtf8(name)), kOwnPid).has_value()) << name;
    EXPECT_TRUE(WorkspaceMonitor::snapshotFor(app("Kestr um"), kOwnPid).has_value());
}

TEST(WorkspaceMonitor, RefusesThisProcessWhateverItsName)
{
    EXPECT_FALSE(WorkspaceMonitor::snapshotFor(app("Text Editor", kOwnPid), kOwnPid).has_value());
    // A pid the window only claims is still refused when it is ours.
    EXPECT_FALSE(WorkspaceMonitor::snapshotFor(app("Text Editor", kOwnPid, "x", false), kOwnPid).has_value());
}

TEST(WorkspaceMonitor, SnapshotCarriesTrimmedNameBundleAndWindow)
{
    const auto snapshot = WorkspaceMonitor::snapshotFor(app("  Text Editor \n"), kOwnPid);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->name, "Text Editor");
    EXPECT_EQ(snapshot->processIdentifier, 4242);
    EXPECT_TRUE(snapshot->processIdentifierVerified);
    EXPECT_EQ(snapshot->bundleIdentifier, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(snapshot->window().windowId, 0x2a00007u);
    EXPECT_EQ(snapshot->window().processIdentifier, 4242);

    const auto noBundle = WorkspaceMonitor::snapshotFor(app("XLogo", 4242, ""), kOwnPid);
    ASSERT_TRUE(noBundle.has_value());
    EXPECT_FALSE(noBundle->bundleIdentifier.has_value());
}

TEST(WorkspaceMonitor, UnknownOrOutOfRangePidBecomesZeroAndUnverified)
{
    for (qint64 pid : {qint64(0), qint64(-5), qint64(1) << 40}) {
        const auto snapshot = WorkspaceMonitor::snapshotFor(app("Editor", pid), kOwnPid);
        ASSERT_TRUE(snapshot.has_value()) << pid;
        EXPECT_EQ(snapshot->processIdentifier, 0) << pid;
        EXPECT_FALSE(snapshot->processIdentifierVerified) << pid;
    }
    const auto claimed = WorkspaceMonitor::snapshotFor(app("Editor", 99, "", false), kOwnPid);
    ASSERT_TRUE(claimed.has_value());
    EXPECT_EQ(claimed->processIdentifier, 99);
    EXPECT_FALSE(claimed->processIdentifierVerified);
}

TEST(WorkspaceMonitor, CaptureAsksTheProviderEachTimeAndKnowsItsOwnPid)
{
    FakeFrontmostApplicationProvider provider;
    WorkspaceMonitor monitor(provider);
    EXPECT_FALSE(monitor.captureSourceApplication().has_value());

    provider.setFrontmost(app("Editor"));
    EXPECT_EQ(monitor.captureSourceApplication()->name, "Editor");

    provider.setFrontmost(app("Editor", QCoreApplication::applicationPid()));
    EXPECT_FALSE(monitor.captureSourceApplication().has_value());
}
