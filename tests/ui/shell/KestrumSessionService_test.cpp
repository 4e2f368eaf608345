/*
 * Calls the session bus service as another program would, and checks what the caller, the capture
 * pipeline and the user get. A fixture starts a private daemon, attaches the service to an
 * AppDelegate built on fakes, registers it, and sends calls from further connections of the same
 * process. A capture shows up as the reply string, as a call recorded by the fake pipeline and as
 * a toast. Service and test share one thread, so replies are awaited with the event loop running.
 * A subclass has the front application looked up on a worker.
 */
#include "PrivateSessionBus.h"
#include "ShellFakes.h"

#include "core/l10n/L10n.h"
#include "core/settings/UserDefaults.h"
#include "core/shell/SelectedTextCapture.h"
#include "core/shell/ServiceRequest.h"
#include "core/workspace/WorkspaceMonitor.h"
#include "platform/fake/FakeFrontmostApplicationProvider.h"
#include "platform/fake/FakeSelectionReader.h"
#include "platform/fake/FakeSyntheticCopy.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/CaptureToastPresenter.h"
#include "ui/shell/KestrumSessionService.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QImage>
#include <QTest>
#include <QThread>
#include <future>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Members are destroyed in reverse order, so the daemon, declared first, outlives the service, and
// the provider outlives the two monitors that refer to it.
class SessionServiceTest : public ::testing::Test {
protected:
    PrivateSessionBus bus;
    FakeFrontmostApplicationProvider provider;
    WorkspaceMonitor workspace{provider};
    // The same provider, asked from a worker for what the bus hands over.
    WorkspaceMonitor workerWorkspace{provider, -1, &provider};
    FakeSelectionReader selections;
    FakeSyntheticCopy copy;
    SelectedTextCapture selectedText{workspace, selections, copy};
    RecordingCapturePipeline pipeline;
    RecordingWindowActions windows;
    std::unique_ptr<AppDelegate> delegate;
    KestrumSessionService service;
    QStringList toasts;
    QStringList names;

    // Qt keeps connections by name for the whole process, so they stay open until they are
    // disconnected by name.
    void TearDown() override
    {
        for (const QString& name : names)
            QDBusConnection::disconnectFromBus(name);
    }

    // Where a capture handed over the bus learns its source.
    virtual WorkspaceMonitor& serviceWorkspace() { return workspace; }

    // The order matters: the services are filled in before the delegate is built, and the delegate
    // is attached before the service registers, so the first call that can arrive finds a complete
    // chain. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        // Toasts are compared with the English texts, so a stored language must not decide which
        // ones appear.
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
        FrontmostApplication front;
        front.window = {0x2200003, 777, true};
        front.name = QStringLiteral("Notes");
        provider.setFrontmost(front);

        AppDelegate::Services services;
        services.workspace = &serviceWorkspace();
        services.selectedText = &selectedText;
        services.pipeline = &pipeline;
        services.windows = &windows;
        services.captureAccessAvailable = [] { return true; };
        delegate = std::make_unique<AppDelegate>(std::move(services));
        QObject::connect(&delegate->toasts(), &CaptureToastPresenter::toastShown,
                         [this](const QString& text) { toasts.append(text); });
        delegate->attachSessionService(service);
        ASSERT_EQ(service.registerOn(connect(QStringLiteral("app"))), KestrumSessionService::Registration::registered);
    }

    QDBusConnection connect(const QString& name)
    {
        // Names are process-wide: never reuse one that points at an earlier test's bus.
        static int serial = 0;
        // The counter runs on through the whole process: the first test gets app1 for the service
        // and client2 for its first call.
        const QString unique = name + QString::number(++serial);
        names.append(unique);
        return QDBusConnection::connectToBus(bus.address(), unique);
    }

    // Calls a method from another connection and waits for its reply while the
    // service (on this thread) answers.
    QDBusMessage call(const QString& method, const QVariantList& args)
    {
        QDBusConnection client = connect(QStringLiteral("client"));
        QDBusMessage message = QDBusMessage::createMethodCall(KestrumSessionService::serviceName,
                                                              KestrumSessionService::objectPath,
                                                              KestrumSessionService::interfaceName, method);
        message.setArguments(args);
        // A 10 MB argument takes seconds to marshal under the address sanitizer.
        QDBusPendingCall pending = client.asyncCall(message, 60000);
        // A blocking call would stop the thread that has to answer it; qWaitFor keeps its events
        // running. The limit is five seconds above the call's own, so an unanswered call normally
        // ends as Qt's error reply, and the timeout error made here is the fallback.
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 65000))
            return QDBusMessage::createError(QStringLiteral("org.kestrum.Test.Timeout"), QStringLiteral("no reply"));
        return pending.reply();
    }

    QString text(const char* key) const { return L10n::text(QString::fromLatin1(key), AppLanguage::en); }
};

// The front application asked off the main thread, as the application does.
class SessionServiceOnWorkerTest : public SessionServiceTest {
protected:
    // SetUp asks for the monitor through this virtual method. That reaches the override because
    // SetUp runs after construction; a call from the base constructor would not.
    WorkspaceMonitor& serviceWorkspace() override { return workerWorkspace; }
};

// A small PNG, as a screenshot tool sends it.
QByteArray pngBytes()
{
    // Width and height differ, so a later check for 32 x 24 would also notice swapped sides.
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// An error reply becomes a text that matches no outcome name, so a failed comparison prints the
// bus error.
QString outcomeOf(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString()
                                                       : QStringLiteral("<error: %1>").arg(reply.errorMessage());
}

// Follows one text through the whole path. The white space at its ends is gone when the pipeline
// gets it, and the source is the front application set in SetUp, not the calling program.
TEST_F(SessionServiceTest, SaveTextHandsTheTrimmedTextToTheCaptureAndRepliesWithTheOutcome)
{
    const QDBusMessage reply = call(QStringLiteral("SaveText"), {QStringLiteral("  from another program \n")});
    EXPECT_EQ(outcomeOf(reply), QStringLiteral("saved"));
    ASSERT_EQ(pipeline.calls.size(), 1);
    EXPECT_EQ(pipeline.calls[0].kind, QStringLiteral("text"));
    EXPECT_EQ(pipeline.calls[0].text, QStringLiteral("from another program"));
    EXPECT_EQ(pipeline.calls[0].source.name, QStringLiteral("Notes"));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Prompt saved.")});
}

// The fake pipeline is told what to answer, so this checks the translation: one outcome must give
// its reply string and exactly one toast.
TEST_F(SessionServiceTest, EveryCaptureOutcomeReachesTheCallerAndItsToast)
{
    struct Case {
        CaptureOutcome outcome;
        const char* name;
        const char* toast;
    };
    const Case cases[] = {
        {CaptureOutcome::saved(PromptCaptureType::text), "saved", "promptSaved"},
        {CaptureOutcome::duplicate(), "duplicate", "captureDuplicate"},
        {CaptureOutcome::failed(), "failed", "captureFailed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Toasts add up over the fixture's life; without this the second case would compare
        // against two entries.
        toasts.clear();
        pipeline.nextOutcome = c.outcome;
        EXPECT_EQ(outcomeOf(call(QStringLiteral("SaveText"), {QStringLiteral("some text")})), QString(c.name));
        EXPECT_EQ(toasts, QStringList{text(c.toast)});
    }
}

// Both refusals come before the pipeline, as its empty call list at the end shows. One long case
// lies 10 characters above the cap; the other has 10 * 1024 * 1024 = 10485760 characters, to show
// that a message of that size still gets a normal reply.
TEST_F(SessionServiceTest, EmptyTextIsNoSelectionAndOversizedTextIsTooLong)
{
    struct Case {
        const char* name;
        QString text;
        const char* outcome;
        const char* toast;
    };
    const Case cases[] = {
        {"empty", QString(), "noSelection", "captureNoSelection"},
        {"blank", QStringLiteral("\n\n \t"), "noSelection", "captureNoSelection"},
        {"just over the cap", QString(ServiceRequest::maxTextLength + 10, QLatin1Char('x')), "tooLong",
         "captureTextTooLong"},
        {"10 MB", QString(10 * 1024 * 1024, QLatin1Char('y')), "tooLong", "captureTextTooLong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        EXPECT_EQ(outcomeOf(call(QStringLiteral("SaveText"), {c.text})), QString(c.outcome));
        EXPECT_EQ(toasts, QStringList{text(c.toast)});
    }
    EXPECT_TRUE(pipeline.calls.isEmpty());
}

// An own window in front must not be recorded as the source of a text handed over the bus. It is
// recognised by its process id and not by its name, which is why the second round calls it Notes.
TEST_F(SessionServiceTest, TextFromAnotherProgramIsSavedWhileOurOwnWindowIsInFront)
{
    for (const QString& ownName : {QStringLiteral("Kestrum"), QStringLiteral("Notes")}) {
        SCOPED_TRACE(ownName.toStdString());
        FrontmostApplication front;
        front.window = {0x3300001, QCoreApplication::applicationPid(), true};
        front.name = ownName;
        provider.setFrontmost(front);
        pipeline.calls.clear();

        const QDBusMessage reply = call(QStringLiteral("SaveText"), {QStringLiteral("handed over")});
        EXPECT_EQ(outcomeOf(reply), QStringLiteral("saved"));
        ASSERT_EQ(pipeline.calls.size(), 1);
        EXPECT_EQ(pipeline.calls[0].text, QStringLiteral("handed over"));
        // The caller is the source: here the test program itself, as the kernel names it.
        EXPECT_EQ(pipeline.calls[0].source.processIdentifier, QCoreApplication::applicationPid());
        EXPECT_FALSE(pipeline.calls[0].source.name.isEmpty());
        // This holds only as long as the test executable's own process name does not contain that
        // word.
        EXPECT_FALSE(pipeline.calls[0].source.name.contains(QStringLiteral("Kestrum"), Qt::CaseInsensitive));
    }
}

// The reply tells tooLarge from failed, while the user sees the same failure toast for both, and
// none of the inputs reaches the pipeline.
TEST_F(SessionServiceTest, SaveImageRefusesGarbageSvgAndOversizedImagesWithTheFailureToast)
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "width=\"8\" height=\"8\"><image xlink:href=\"file:///etc/hostname\"/></svg>";
    // A 1 x 1 PNG whose header is rewritten to claim 8000 x 7000 pixels.
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::blue);
    QByteArray huge;
    QBuffer hugeBuffer(&huge);
    hugeBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(one.save(&hugeBuffer, "PNG"));
    // PNG stores numbers with the highest byte first: 8000 is 0x1F40 and becomes the bytes 00 00
    // 1F 40.
    const auto put = [&huge](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            huge[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    // Width and height stand at 16 and 20, after 8 bytes of signature, 4 of chunk length and 4 of
    // the type IHDR.
    put(16, 8000);
    put(20, 7000);
    // The checksum covers the chunk type and its 13 data bytes, offsets 12 to 28, and is stored at
    // 29. It must match the new numbers, or a decoder could reject the header as damaged and the
    // claimed size would not be what is judged. This is the usual bitwise CRC-32: start with ones,
    // take the lowest bit first, invert at the end.
    quint32 crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(huge[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    put(29, crc ^ 0xffffffffu);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* outcome;
    };
    // The garbage starts with the first four bytes of a PNG signature, so those alone must not be
    // enough to accept it. The rewritten header claims 56 million pixels for a file that holds
    // one.
    const Case cases[] = {
        {"garbage", QByteArray("\x89PNG but not really", 19), "failed"},
        {"svg naming a local file", svg, "failed"},
        {"8000 x 7000 header", huge, "tooLarge"},
        {"empty", QByteArray(), "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        EXPECT_EQ(outcomeOf(call(QStringLiteral("SaveImage"), {c.bytes})), QString(c.outcome));
        EXPECT_EQ(toasts, QStringList{text("captureFailed")});
    }
    EXPECT_TRUE(pipeline.calls.isEmpty());
}

// The pipeline receives a decoded image, so its size can be compared with the one encoded. The
// prepared outcome names a screenshot, which selects the screenshot toast instead of the prompt
// one.
TEST_F(SessionServiceTest, SaveImageWithAPngSavesAScreenshot)
{
    const QByteArray bytes = pngBytes();
    ASSERT_FALSE(bytes.isEmpty());
    pipeline.nextOutcome = CaptureOutcome::saved(PromptCaptureType::screenshot);
    const QDBusMessage reply = call(QStringLiteral("SaveImage"), {bytes});
    EXPECT_EQ(outcomeOf(reply), QStringLiteral("saved"));
    ASSERT_EQ(pipeline.calls.size(), 1);
    EXPECT_EQ(pipeline.calls[0].kind, QStringLiteral("image"));
    EXPECT_EQ(pipeline.calls[0].image.size(), QSize(32, 24));
    EXPECT_EQ(toasts, QStringList{text("screenshotSaved")});
}

// Asks the service for its own description, as any bus client can. Type "o" is the D-Bus object
// path, and it may not appear anywhere in the document. The checks for known methods are needed
// too, because an error or an empty reply would also lack that type.
TEST_F(SessionServiceTest, NoPathTakingMethodIsExported)
{
    QDBusConnection client = connect(QStringLiteral("introspect"));
    QDBusMessage message = QDBusMessage::createMethodCall(KestrumSessionService::serviceName,
                                                          KestrumSessionService::objectPath,
                                                          QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                          QStringLiteral("Introspect"));
    QDBusPendingCall pending = client.asyncCall(message, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 6000));
    const QString xml = pending.reply().arguments().value(0).toString();
    EXPECT_TRUE(xml.contains(QStringLiteral("name=\"SaveText\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("name=\"SaveImage\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("name=\"ShowLibrary\"")));
    EXPECT_FALSE(xml.contains(QStringLiteral("type=\"o\"")));
}

// Two connections in one process stand for two processes: a bus name belongs to a connection, so
// the second finds it taken. The first instance answers on this same thread, which works only if
// events are still handled while the question waits.
TEST_F(SessionServiceTest, SecondInstanceFindsTheFirstAndAsksItToShowTheLibrary)
{
    KestrumSessionService second;
    QDBusConnection secondBus = connect(QStringLiteral("second"));
    ASSERT_EQ(second.registerOn(secondBus), KestrumSessionService::Registration::alreadyRunning);
    const KestrumSessionService::ShowLibraryAnswer answer =
        KestrumSessionService::askRunningInstanceToShowLibrary(secondBus);
    EXPECT_TRUE(answer.shown);
    EXPECT_EQ(answer.problem, QString());
    EXPECT_EQ(windows.calls, QStringList{QStringLiteral("showLibrary")});
}

// A stopped first instance still owns the bus name but serves no calls. The second must give up
// after its time limit and report the process and the wait, instead of hanging.
TEST(SecondStart, AFirstInstanceThatDoesNotAnswerIsNamedWithTheReason)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    const QString firstName = QStringLiteral("stopped-first"), secondName = QStringLiteral("second-start");
    {
        // The first instance's object lives on a thread that serves nothing,
        // as a stopped process would.
        QThread stopped;
        stopped.start();
        KestrumSessionService first;
        first.moveToThread(&stopped);
        std::promise<void> resume;
        std::shared_future<void> resumed = resume.get_future().share();
        // Queued before the service registers, so its thread blocks ahead of any bus call. The
        // future is shared because the lambda keeps a copy of it, which a plain std::future does
        // not allow.
        QMetaObject::invokeMethod(&first, [resumed] { resumed.wait(); }, Qt::QueuedConnection);
        ASSERT_EQ(first.registerOn(QDBusConnection::connectToBus(bus.address(), firstName)),
                  KestrumSessionService::Registration::registered);

        KestrumSessionService second;
        QDBusConnection secondBus = QDBusConnection::connectToBus(bus.address(), secondName);
        ASSERT_EQ(second.registerOn(secondBus), KestrumSessionService::Registration::alreadyRunning);
        // The limit of 500 ms is what the expected message shows as 0.5 seconds. The process id in
        // it is this program's, as both instances live here.
        const KestrumSessionService::ShowLibraryAnswer answer =
            KestrumSessionService::askRunningInstanceToShowLibrary(secondBus, 500);
        EXPECT_FALSE(answer.shown);
        EXPECT_TRUE(answer.problem.contains(
            QStringLiteral("already running (process %1) but did not answer within 0.5 seconds")
                .arg(QCoreApplication::applicationPid())))
            << answer.problem.toStdString();

        // Release first, then quit, then wait: while the lambda blocks, the thread cannot return
        // to its loop and wait() would not end. The thread must have finished before the QThread
        // and the service living on it are destroyed.
        resume.set_value();
        stopped.quit();
        stopped.wait();
    }
    // No fixture closes these connections, so it happens here, after both services are gone.
    QDBusConnection::disconnectFromBus(firstName);
    QDBusConnection::disconnectFromBus(secondName);
}

// The source is the front application when that is another process, and otherwise the caller. Name
// and process id vary separately: Notes with 777 is taken, Notes with our own id is not.
TEST_F(SessionServiceOnWorkerTest, TheFrontApplicationOrElseTheCallerIsRecordedWithTheCapture)
{
    struct Case {
        const char* name;
        std::optional<FrontmostApplication> front;
        // Empty: the caller, the test program itself.
        QString source;
        qint64 pid;
    };
    const auto front = [](const QString& name, qint64 pid) {
        FrontmostApplication a;
        a.window = {0x2200003, pid, true};
        a.name = name;
        a.bundleIdentifier = QStringLiteral("org.example.") + name;
        return a;
    };
    const qint64 own = QCoreApplication::applicationPid();
    const Case cases[] = {
        {"another application", front(QStringLiteral("Notes"), 777), QStringLiteral("Notes"), 777},
        {"our own window", front(QStringLiteral("Kestrum"), own), QString(), own},
        {"our own process under another name", front(QStringLiteral("Notes"), own), QString(), own},
        {"nothing in front", std::nullopt, QString(), own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        provider.setFrontmost(c.front);
        pipeline.calls.clear();
        toasts.clear();
        EXPECT_EQ(outcomeOf(call(QStringLiteral("SaveText"), {QStringLiteral("handed over")})),
                  QStringLiteral("saved"));
        ASSERT_EQ(pipeline.calls.size(), 1);
        const SourceApplicationSnapshot& source = pipeline.calls[0].source;
        EXPECT_EQ(source.processIdentifier, c.pid);
        EXPECT_TRUE(source.processIdentifierVerified);
        // An empty expected name stands for the caller, which has a name but no bundle identifier.
        // The front application brings its identifier, here org.example.Notes, and its window.
        if (c.source.isEmpty()) {
            // The kernel's name of this program, without a bundle.
            EXPECT_FALSE(source.name.isEmpty());
            EXPECT_FALSE(source.name.contains(QStringLiteral("Kestrum"), Qt::CaseInsensitive));
            EXPECT_FALSE(source.bundleIdentifier.has_value());
        } else {
            EXPECT_EQ(source.name, c.source);
            EXPECT_EQ(source.bundleIdentifier, QStringLiteral("org.example.") + c.source);
            EXPECT_EQ(source.window().windowId, 0x2200003u);
        }
        EXPECT_EQ(toasts, QStringList{text("promptSaved")});
    }
}

// The blank and the oversized case prepare the outcome failed, so a reply of noSelection or
// tooLong shows that the answer did not come from the pipeline.
TEST_F(SessionServiceOnWorkerTest, EveryOutcomeAndRefusalReachesTheCallerAndItsToast)
{
    struct Case {
        const char* name;
        QString text;
        CaptureOutcome outcome;
        const char* reply;
        const char* toast;
    };
    const Case cases[] = {
        {"saved", QStringLiteral("some text"), CaptureOutcome::saved(PromptCaptureType::text), "saved", "promptSaved"},
        {"duplicate", QStringLiteral("some text"), CaptureOutcome::duplicate(), "duplicate", "captureDuplicate"},
        {"failed", QStringLiteral("some text"), CaptureOutcome::failed(), "failed", "captureFailed"},
        {"blank", QStringLiteral(" \n"), CaptureOutcome::failed(), "noSelection", "captureNoSelection"},
        {"too long", QString(ServiceRequest::maxTextLength + 10, QLatin1Char('x')), CaptureOutcome::failed(),
         "tooLong", "captureTextTooLong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        pipeline.nextOutcome = c.outcome;
        EXPECT_EQ(outcomeOf(call(QStringLiteral("SaveText"), {c.text})), QString(c.reply));
        EXPECT_EQ(toasts, QStringList{text(c.toast)});
    }
    // Saved, duplicate and failed got as far as the pipeline; the two refused texts did not. The
    // list is not cleared between cases.
    EXPECT_EQ(pipeline.calls.size(), 3);
}

TEST_F(SessionServiceOnWorkerTest, ImagesAreSavedWithTheFrontApplicationAndGarbageIsRefused)
{
    const QByteArray png = pngBytes();
    ASSERT_FALSE(png.isEmpty());
    pipeline.nextOutcome = CaptureOutcome::saved(PromptCaptureType::screenshot);
    EXPECT_EQ(outcomeOf(call(QStringLiteral("SaveImage"), {png})), QStringLiteral("saved"));
    ASSERT_EQ(pipeline.calls.size(), 1);
    EXPECT_EQ(pipeline.calls[0].kind, QStringLiteral("image"));
    EXPECT_EQ(pipeline.calls[0].image.size(), QSize(32, 24));
    EXPECT_EQ(pipeline.calls[0].source.name, QStringLiteral("Notes"));
    EXPECT_EQ(pipeline.calls[0].source.processIdentifier, 777);
    EXPECT_EQ(toasts, QStringList{text("screenshotSaved")});

    toasts.clear();
    EXPECT_EQ(outcomeOf(call(QStringLiteral("SaveImage"), {QByteArray("not an image at all")})),
              QStringLiteral("failed"));
    EXPECT_EQ(toasts, QStringList{text("captureFailed")});
    // Still the call from the first half: the garbage was refused before it could become a
    // capture.
    EXPECT_EQ(pipeline.calls.size(), 1);
}
