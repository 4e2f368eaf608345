/*
 * Runs real system tools through runBoundedProcess() and checks what ProcessResult says about
 * them. A normal run must give back the exact output, while a missing program, a failing exit
 * code, a timeout and too much output must each make ok() false. The last two tests look at the
 * child's surroundings: the locale variables it receives, and input it never reads.
 */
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

    // Through a pipe: some tools take any other stdin for a file.
    r = runBoundedProcess("/usr/bin/test", {"-p", "/dev/stdin"}, QByteArray("x"));
    // test -p exits with 0 only for a pipe, so the exit code alone carries the answer.
    EXPECT_TRUE(r.ok());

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
    // Here the program did run, so started is true and the exit code tells of the failure; the
    // missing program above never gets that far.
    EXPECT_TRUE(failing.started);
    EXPECT_NE(failing.exitCode, 0);
    EXPECT_FALSE(failing.ok());
}

TEST(BoundedProcess, KillsAChildThatRunsTooLong)
{
    // The child would sleep a hundred times longer than its limit, so it cannot end by itself
    // first.
    ProcessResult r = runBoundedProcess("/bin/sleep", {"30"}, {}, {.timeoutMs = 300});
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.ok());
}

TEST(BoundedProcess, StopsAChildThatWritesTooMuch)
{
    ProcessResult r = runBoundedProcess("/usr/bin/yes", {}, {}, {.timeoutMs = 5000, .maxOutputBytes = 64 * 1024});
    EXPECT_TRUE(r.outputTooLarge);
    // yes writes without end, so one of the two limits has to stop it; this shows that it was the
    // output limit, not the five seconds.
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.ok());
}

TEST(BoundedProcess, ChildSeesAnInstalledUtf8LocaleWhateverOurs)
{
    // A user's locale that is not installed must not reach the tools.
    const QByteArray savedAll = qgetenv("LC_ALL");
    const QByteArray savedLanguage = qgetenv("LANGUAGE");
    // A null value means the variable was not set before, so it is removed again instead of being
    // left set but empty.
    auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    qputenv("LC_ALL", "xx_YY.UTF-8");
    qputenv("LANGUAGE", "xx");
    const ProcessResult r = runBoundedProcess("/usr/bin/env", {}, {});
    // Restoring comes before the assertion, which leaves the test on failure and would pass the
    // bogus locale on to later tests.
    restore("LC_ALL", savedAll);
    restore("LANGUAGE", savedLanguage);
    ASSERT_TRUE(r.ok());
    const QList<QByteArray> lines = r.standardOutput.split('\n');
    EXPECT_TRUE(lines.contains("LC_ALL=C.UTF-8")) << r.standardOutput.constData();
    for (const QByteArray& line : lines)
        EXPECT_FALSE(line.startsWith("LANGUAGE=")) << line.constData();
}

TEST(BoundedProcess, AChildThatStopsReadingItsInputEndsNormally)
{
    // Our writes to a child that is gone fail quietly: no signal ends this process.
    const QByteArray large(4 * 1024 * 1024, 'x');
    const struct {
        const char* program;
        QStringList arguments;
        QByteArray output;
    } table[] = {
        {"/bin/true", {}, {}},
        {"/usr/bin/head", {"-c", "5"}, "xxxxx"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.program);
        // Four mebibytes are more than a Linux pipe holds by default, so input is still unwritten
        // when the child exits: true reads nothing, and head stops after printing five bytes.
        const ProcessResult r = runBoundedProcess(row.program, row.arguments, large);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.standardOutput, row.output);
    }
}
