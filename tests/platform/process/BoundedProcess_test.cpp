#include "platform/process/BoundedProcess.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(BoundedProcess, PassesInputOnStdinAndArgumentsVerbatim)
{
    // The argument is never seen by a shell: metacharacters stay literal.
    const QString odd = QStringLiteral("$(touch /tmp/x); `id` | *");
    ProcessResult r = runBoundedProcess("/bin/echo", {odd}, {});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(QString::fromUtf8(r.standardOutput), odd + "\n");

    r = runBoundedProcess("/bin/cat", {}, QByteArray("héllo\nwörld"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.standardOutput, QByteArray("héllo\nwörld"));
}

TEST(BoundedProcess, ReportsFailuresInsteadOfSuccess)
{
    ProcessResult missing = runBoundedProcess("/nonexistent/program", {}, {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.ok());

    ProcessResult failing = runBoundedProcess("/bin/false", {}, {});
    EXPECT_TRUE(failing.started);
    EXPECT_NE(failing.exitCode, 0);
    EXPECT_FALSE(failing.ok());
}

TEST(BoundedProcess, KillsAChildThatRunsTooLong)
{
    ProcessResult r = runBoundedProcess("/bin/sleep", {"30"}, {}, {.timeoutMs = 300});
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.ok());
}

TEST(BoundedProcess, StopsAChildThatWritesTooMuch)
{
    ProcessResult r = runBoundedProcess("/usr/bin/yes", {}, {}, {.timeoutMs = 5000, .maxOutputBytes = 64 * 1024});
    EXPECT_TRUE(r.outputTooLarge);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.ok());
}
