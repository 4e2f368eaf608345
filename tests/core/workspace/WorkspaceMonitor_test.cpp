/*
 * Checks which frontmost applications WorkspaceMonitor accepts as a source and how it delivers the
 * answer. The filter is tested first through the static snapshotFor, then through a direct
 * capture, and last through questions answered later. Those use either the main provider or, when
 * one is given, a second provider asked on a worker thread. Later answers arrive through a context
 * object, so the tests must run the event loop to receive them.
 */
#include "core/workspace/WorkspaceMonitor.h"
#include "platform/fake/FakeFrontmostApplicationProvider.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// The defaults pass the filter, with a verified pid other than kOwnPid, so each test changes just
// the part it is about.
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

// A provider asked from a worker: answers the applications it was given in
// turn (none once they run out), notes the threads that asked, and can be
// held so that a question waits until the test lets it go.
class WorkerFrontmostProvider : public FrontmostApplicationProvider {
public:
    explicit WorkerFrontmostProvider(QList<std::optional<FrontmostApplication>> answers)
        : m_answers(std::move(answers))
    {
    }

    // Runs on the thread that asks. The thread is noted before the wait, so the test can see that
    // a question has begun while its answer is held back.
    std::optional<FrontmostApplication> frontmostApplication() override
    {
        std::unique_lock lock(m_mutex);
        m_threads.append(QThread::currentThread());
        m_changed.notify_all();
        // Waiting gives up the mutex, so the test can still call threads() and release(). The
        // condition is checked first, so a provider that is not held answers at once.
        m_changed.wait(lock, [this] { return !m_held; });
        return m_answers.isEmpty() ? std::nullopt : m_answers.takeFirst();
    }

    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }
    // Returns a copy made under the lock, as a worker may be adding to the list meanwhile.
    QList<QThread*> threads()
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    // Guards the answers, the thread list and the held flag, which the test and the worker both
    // use.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<std::optional<FrontmostApplication>> m_answers;
    QList<QThread*> m_threads;
    bool m_held = false;
};

using Answers = QList<std::optional<SourceApplicationSnapshot>>;

// Asks `count` times in a row and collects the answers as they come.
std::shared_ptr<Answers> askLater(WorkspaceMonitor& monitor, QObject* context, int count)
{
    // Each callback holds a share of the list, so it stays alive for answers that come after this
    // function has returned.
    auto answers = std::make_shared<Answers>();
    for (int i = 0; i < count; ++i)
        monitor.captureSourceApplicationLater(
            context, [answers](const std::optional<SourceApplicationSnapshot>& s) { answers->append(s); });
    return answers;
}

// Turns a missing snapshot into visible text, so that whole sequences can be compared as strings.
QString nameOf(const std::optional<SourceApplicationSnapshot>& snapshot)
{
    return snapshot ? snapshot->name : QStringLiteral("<none>");
}

} // namespace

TEST(WorkspaceMonitor, RefusesNamesThatAreEmptyOrNameThisApplication)
{
    // Names are refused when only white space is left, or when they contain the application's name
    // anywhere and in any letter case, as in "xkestrumx". The space in "Kestr um" below breaks the
    // match.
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
    // An empty identifier becomes no value instead of an empty string.
    EXPECT_FALSE(noBundle->bundleIdentifier.has_value());
}

TEST(WorkspaceMonitor, UnknownOrOutOfRangePidBecomesZeroAndUnverified)
{
    // 1 << 40 does not fit in 32 bits, hence the qint64 before the shift. All three pids are
    // passed as verified, yet the snapshot drops that along with the number and is still accepted.
    for (qint64 pid : {qint64(0), qint64(-5), qint64(1) << 40}) {
        const auto snapshot = WorkspaceMonitor::snapshotFor(app("Editor", pid), kOwnPid);
        ASSERT_TRUE(snapshot.has_value()) << pid;
        EXPECT_EQ(snapshot->processIdentifier, 0) << pid;
        EXPECT_FALSE(snapshot->processIdentifierVerified) << pid;
    }
    const auto claimed = WorkspaceMonitor::snapshotFor(app("Editor", 99, "", false), kOwnPid);
    ASSERT_TRUE(claimed.has_value());
    // A usable pid is kept even when it is only claimed; just the flag tells the two apart.
    EXPECT_EQ(claimed->processIdentifier, 99);
    EXPECT_FALSE(claimed->processIdentifierVerified);
}

TEST(WorkspaceMonitor, CaptureAsksTheProviderEachTimeAndKnowsItsOwnPid)
{
    FakeFrontmostApplicationProvider provider;
    // Without a pid argument the monitor compares against the pid of the running process, which
    // the last step relies on.
    WorkspaceMonitor monitor(provider);
    EXPECT_FALSE(monitor.captureSourceApplication().has_value());

    provider.setFrontmost(app("Editor"));
    EXPECT_EQ(monitor.captureSourceApplication()->name, "Editor");

    provider.setFrontmost(app("Editor", QCoreApplication::applicationPid()));
    EXPECT_FALSE(monitor.captureSourceApplication().has_value());
}

TEST(WorkspaceMonitor, LaterAnswersComeInTheOrderAskedAndFilterLikeTheDirectQuestion)
{
    // The same questions, asked of the main-thread provider and of a worker one.
    const QList<std::optional<FrontmostApplication>> fronts = {
        app("Editor"), std::nullopt, app("Kestrum Pro", 4243), app("Terminal", kOwnPid), app("  Mail ", 4244, ""),
    };
    // "Kestrum Pro" falls to its name and "Terminal" to its pid. A refused application still
    // produces an answer, so the positions match the questions one to one.
    const QStringList expected = {"Editor", "<none>", "<none>", "<none>", "Mail"};
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "worker" : "main thread");
        FakeFrontmostApplicationProvider direct;
        WorkerFrontmostProvider worker(fronts);
        WorkspaceMonitor monitor(direct, kOwnPid, onWorker ? &worker : nullptr);
        QObject context;
        std::shared_ptr<Answers> answers;
        if (onWorker) {
            // The worker provider hands out its list one by one, so all the questions can be asked
            // in a row.
            answers = askLater(monitor, &context, int(fronts.size()));
        } else {
            answers = std::make_shared<Answers>();
            for (const auto& front : fronts) {
                // The direct provider knows one application at a time. It changes after each
                // question while the answers are still pending, so each answer must reflect the
                // front at the time of asking; read later, all of them would say "Mail".
                direct.setFrontmost(front);
                monitor.captureSourceApplicationLater(
                    &context, [answers](const std::optional<SourceApplicationSnapshot>& s) { answers->append(s); });
            }
        }
        // Never answered inside the call.
        EXPECT_TRUE(answers->isEmpty());
        // Waiting runs the event loop that brings the answers in. The test stops here if some are
        // missing, because the lines below read the first and last entry.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers->size() == fronts.size(); }, 10000));
        QStringList names;
        for (const auto& answer : std::as_const(*answers))
            names.append(nameOf(answer));
        EXPECT_EQ(names, expected);
        EXPECT_EQ(answers->constLast()->bundleIdentifier, std::nullopt);
        EXPECT_EQ(answers->constFirst()->processIdentifier, 4242);
        EXPECT_TRUE(answers->constFirst()->processIdentifierVerified);
        EXPECT_EQ(answers->constFirst()->window().windowId, 0x2a00007u);
    }
}

TEST(WorkspaceMonitor, AWorkerProviderIsAskedOffTheMainThreadOneQuestionAtATime)
{
    FakeFrontmostApplicationProvider direct;
    // A name that is not among the worker's answers, so a question sent to the wrong provider
    // would show in the results.
    direct.setFrontmost(app("Main thread"));
    WorkerFrontmostProvider worker({app("First"), app("Second"), app("Third")});
    WorkspaceMonitor monitor(direct, kOwnPid, &worker);
    QObject context;

    // The guard below is declared after the monitor and so destroyed before it. An assertion that
    // returns early therefore still frees the worker before the monitor is torn down.
    worker.hold();
    // Let go whatever happens, or the monitor would wait for it forever.
    const std::unique_ptr<WorkerFrontmostProvider, void (*)(WorkerFrontmostProvider*)> letGo(
        &worker, [](WorkerFrontmostProvider* w) { w->release(); });
    const std::shared_ptr<Answers> answers = askLater(monitor, &context, 3);
    // The first question waits on the worker while this thread runs on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.threads().isEmpty(); }, 10000));
    // Handles events already pending, so that an answer sent too early would be seen by the next
    // line.
    QTest::qWait(0);
    EXPECT_TRUE(answers->isEmpty());
    EXPECT_EQ(worker.threads().size(), 1) << "a second question ran beside the first";
    // The guard releases once more at the end, which changes nothing by then.
    worker.release();

    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->size() == 3; }, 10000));
    EXPECT_EQ(nameOf(answers->at(0)), "First");
    EXPECT_EQ(nameOf(answers->at(1)), "Second");
    EXPECT_EQ(nameOf(answers->at(2)), "Third");
    for (QThread* thread : worker.threads())
        EXPECT_NE(thread, QThread::currentThread());
}

TEST(WorkspaceMonitor, NothingIsAnsweredOnceTheContextIsGone)
{
    FakeFrontmostApplicationProvider direct;
    direct.setFrontmost(app("Editor"));
    // There may be one answer for two questions. The second then yields no application, which does
    // not matter, as the test counts answers and ignores their content.
    WorkerFrontmostProvider worker({app("Editor")});
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "worker" : "main thread");
        WorkspaceMonitor monitor(direct, kOwnPid, onWorker ? &worker : nullptr);
        // Held by pointer so that it can be destroyed between the question and its answer.
        auto context = std::make_unique<QObject>();
        const std::shared_ptr<Answers> answers = askLater(monitor, context.get(), 1);
        // The event loop has not run since the question, so nothing can have been delivered yet.
        context.reset();
        // A later question on a live context comes back, so the first had its chance.
        QObject live;
        const std::shared_ptr<Answers> after = askLater(monitor, &live, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return after->size() == 1; }, 10000));
        EXPECT_TRUE(answers->isEmpty());
    }
}
