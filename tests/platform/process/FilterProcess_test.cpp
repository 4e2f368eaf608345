/*
 * Checks that a filter child kept alive between texts answers like a tool started afresh for each
 * one. filter() starts a child when none is running, and a NUL byte closes each text and each
 * answer, which lets plain cat serve as a filter. Failures come back as nullopt, and starts() and
 * isRunning() reveal whether a child was kept, stopped or replaced. The tests use real tools, and
 * runBoundedProcess() supplies the answers to compare with.
 */
#include "platform/process/BoundedProcess.h"
#include "platform/process/FilterProcess.h"

#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kestrum;
using namespace std::chrono_literals;

namespace {

const QString kGrammar = QStringLiteral("/usr/share/apertium/apertium-rus-ukr/rus-ukr.rlx.bin");
const QString kTaggerModel = QStringLiteral("/usr/share/apertium/apertium-eng-spa/eng-spa.prob");

// Fields not set here keep their defaults; the output limit is 1 MiB unless a case asks for less.
ProcessLimits shortLimits(int timeoutMs, qint64 maxOutputBytes = 1024 * 1024)
{
    ProcessLimits limits;
    limits.timeoutMs = timeoutMs;
    limits.maxOutputBytes = maxOutputBytes;
    return limits;
}

} // namespace

// One child answers text after text exactly as a run of the tool of its own
// answers each, for both tools the tag analysis keeps running.
TEST(FilterProcess, AnswersAsAToolRunOfItsOwnTextAfterText)
{
    // The two argument lists of a tool differ by -z alone, which makes it flush its answer at each
    // NUL. The one-shot run needs no such mark, as its input simply ends.
    const struct {
        const char* name;
        QString program;
        QStringList oneShot;
        QStringList kept;
        QList<QByteArray> texts;
    } tools[] = {
        {"cg-proc",
         QStringLiteral("/usr/bin/cg-proc"),
         {"-w", kGrammar},
         {"-z", "-w", kGrammar},
         {QByteArray("^Привет/привет<ij>$ ^мир/мир<n><m><nn><sg><nom>$\n"),
          QByteArray("^документ/документ<n><m><nn><sg><nom>/документ<n><m><nn><sg><acc>$^./.<sent>$\n"),
          QByteArray("^Москва/Москва<np><top><f><sg><nom>$[\n]^Петербург/*Петербург$\n")}},
        {"apertium-tagger",
         QStringLiteral("/usr/bin/apertium-tagger"),
         {"-g", "-p", kTaggerModel},
         {"-g", "-z", "-p", kTaggerModel},
         {QByteArray("^The/the<det><def><sp>$ ^cat/cat<n><sg>/cat<vblex><inf>$\n"),
          QByteArray("^review/review<n><sg>/review<vblex><inf>/review<vblex><pres>$ ^the/the<det><def><sp>$ "
                     "^draft/draft<n><sg>/draft<vblex><inf>$^./.<sent>$\n"),
          QByteArray("^garden/garden<n><sg>$\n")}},
    };
    for (const auto& tool : tools) {
        FilterProcess filter(tool.program, tool.kept);
        // The second round sends the first text again after the others, so anything a child
        // carries over from earlier texts would show as a different answer.
        for (int round = 0; round < 2; ++round) {
            for (const QByteArray& text : tool.texts) {
                const ProcessResult alone = runBoundedProcess(tool.program, tool.oneShot, text);
                ASSERT_TRUE(alone.ok()) << tool.name << " is not installed";
                EXPECT_EQ(filter.filter(text), std::optional<QByteArray>(alone.standardOutput)) << tool.name;
            }
        }
        EXPECT_TRUE(filter.isRunning()) << tool.name;
        // Two rounds of three texts make six answers, and a restart between any of them would
        // raise this count.
        EXPECT_EQ(filter.starts(), 1) << tool.name << ": one child for every text";
    }
}

TEST(FilterProcess, AnIdleChildIsStoppedAndTheNextTextStartsAnother)
{
    // The last argument is the idle time after which the child is stopped, 300 ms here.
    FilterProcess filter(QStringLiteral("/bin/cat"), {}, {}, 300ms);
    EXPECT_FALSE(filter.isRunning());
    EXPECT_EQ(filter.filter("one"), std::optional<QByteArray>("one"));
    // qWaitFor() keeps processing events while it polls and returns as soon as the child is gone;
    // the ten seconds are just an upper bound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !filter.isRunning(); }, 10000));
    EXPECT_EQ(filter.filter("two"), std::optional<QByteArray>("two"));
    EXPECT_EQ(filter.starts(), 2);
}

// A child that fails is stopped and answers nothing; the next text gets a
// new child.
TEST(FilterProcess, AFailingChildAnswersNothingAndIsReplaced)
{
    // Each case breaks the exchange in its own way. In the out-of-turn case the shell prints x, a
    // NUL and y before it has read anything: x looks like a complete answer, but the y after the
    // NUL belongs to no text, so the child can no longer be matched to its texts.
    const struct {
        const char* name;
        QString program;
        QStringList arguments;
        ProcessLimits limits;
        QByteArray text;
    } cases[] = {
        {"no answer in time", QStringLiteral("/bin/sleep"), {"30"}, shortLimits(300), "text"},
        {"ends at once", QStringLiteral("/bin/true"), {}, shortLimits(5000), "text"},
        {"answers too much", QStringLiteral("/usr/bin/yes"), {}, shortLimits(5000, 64 * 1024), "text"},
        {"answers out of turn", QStringLiteral("/bin/sh"), {"-c", "printf 'x\\0y'; cat"}, shortLimits(5000), "text"},
        {"not there", QStringLiteral("/nonexistent/filter"), {}, shortLimits(5000), "text"},
    };
    for (const auto& c : cases) {
        FilterProcess filter(c.program, c.arguments, c.limits);
        EXPECT_EQ(filter.filter(c.text), std::nullopt) << c.name;
        // The child must already be gone when filter() returns, so the next text cannot meet a
        // half-finished answer.
        EXPECT_FALSE(filter.isRunning()) << c.name;
    }

    // A text holding a NUL is refused before it reaches a healthy child.
    FilterProcess cat(QStringLiteral("/bin/cat"), {});
    // The length is given because the constructor would otherwise stop at the NUL and pass on just
    // the a.
    EXPECT_EQ(cat.filter(QByteArray("a\0b", 3)), std::nullopt);
    EXPECT_EQ(cat.filter("after"), std::optional<QByteArray>("after"));
    // One start in total shows that the refused text did not use up a child of its own.
    EXPECT_EQ(cat.starts(), 1);
}

// A child that stays up holds none of our files open, whatever their flags.
TEST(FilterProcess, AChildKeepsNoneOfOurFilesOpen)
{
    const int ours = ::open("/dev/null", O_RDONLY); // without O_CLOEXEC
    // The child has 0, 1 and 2 open in any case, so a lower number here could not be told apart
    // from its own streams.
    ASSERT_GE(ours, 3);
    // head takes exactly two bytes, the x and the NUL that closes it, so the listing begins once
    // the whole text has arrived. ls then lists its own descriptors, which include those inherited
    // from the shell, and the final printf closes the answer.
    FilterProcess filter(QStringLiteral("/bin/sh"),
                         {"-c", "head -c 2 >/dev/null; ls /proc/self/fd | tr '\\n' ' '; printf '\\0'"});
    // The child starts inside this call, so our file must still be open here; closed earlier,
    // there would be nothing to inherit.
    const std::optional<QByteArray> listing = filter.filter("x");
    ::close(ours);
    ASSERT_TRUE(listing.has_value());
    // tr turns the last newline into a space, which simplified() trims so that no empty item is
    // left. Comparing whole items keeps 3 from matching 13.
    const QList<QByteArray> open = listing->simplified().split(' ');
    EXPECT_TRUE(open.contains("0") && open.contains("1") && open.contains("2")) << listing->constData();
    EXPECT_FALSE(open.contains(QByteArray::number(ours))) << listing->constData();
}
