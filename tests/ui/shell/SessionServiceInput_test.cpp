/*
 * Sends awkward, oversized and very many texts over a private session bus into the real capture
 * service and checks the files it leaves on disk. The path runs from the bus through the service,
 * AppDelegate and PromptCapturePipeline to the store in CaptureFixture; the front application and
 * the window actions are fakes. Single texts are sent and awaited one by one, bursts are sent
 * whole and then awaited together, and the store is read back afterwards. The service answers on
 * the test's own thread, so the waits must keep its event loop running.
 */
#include "PrivateSessionBus.h"
#include "ShellFakes.h"

#include "core/capture/CaptureFixture.h"
#include "core/workspace/WorkspaceMonitor.h"
#include "platform/fake/FakeFrontmostApplicationProvider.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/KestrumSessionService.h"
#include "ui/shell/PromptCapturePipeline.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Takes the number out of a line such as "VmRSS:   51200 kB": the prefix is 6 characters long, and
// the part before the next space is 51200. The result is -1 when the file or the line is missing.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Hostile input over the session bus, through the real capture service and
// a real store on disk.
class SessionServiceInputTest : public ::testing::Test {
protected:
    PrivateSessionBus bus;
    CaptureFixture capture;
    FakeFrontmostApplicationProvider provider;
    WorkspaceMonitor workspace{provider};
    // The same provider, asked from a worker for what the bus hands over.
    WorkspaceMonitor workerWorkspace{provider, -1, &provider};
    PromptCapturePipeline pipeline{*capture.service};
    RecordingWindowActions windows;
    std::unique_ptr<AppDelegate> delegate;
    KestrumSessionService service;
    QStringList connections;

    virtual WorkspaceMonitor& serviceWorkspace() { return workspace; }

    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        FrontmostApplication front;
        front.window = {0x2200003, 777, true};
        front.name = QStringLiteral("Notes");
        provider.setFrontmost(front);
        AppDelegate::Services services;
        services.workspace = &serviceWorkspace();
        services.pipeline = &pipeline;
        services.windows = &windows;
        delegate = std::make_unique<AppDelegate>(std::move(services));
        delegate->attachSessionService(service);
        ASSERT_EQ(service.registerOn(connect(QStringLiteral("app"))), KestrumSessionService::Registration::registered);
    }

    void TearDown() override
    {
        for (const QString& name : connections)
            QDBusConnection::disconnectFromBus(name);
    }

    QDBusConnection connect(const QString& name)
    {
        static int serial = 0;
        // The other session service fixture has a counter of its own, so the prefix keeps a name
        // like client2 from meaning two connections when both run in one process.
        const QString unique = QStringLiteral("input-") + name + QString::number(++serial);
        connections.append(unique);
        return QDBusConnection::connectToBus(bus.address(), unique);
    }

    // The default limit of ten minutes allows for bursts, where the last call waits behind those
    // sent before it.
    QDBusPendingCall send(QDBusConnection& client, const QString& method, const QVariant& arg, int timeoutMs = 600000)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(KestrumSessionService::serviceName,
                                                              KestrumSessionService::objectPath,
                                                              KestrumSessionService::interfaceName, method);
        // An invalid QVariant means a call without arguments, as for ShowLibrary. An empty or null
        // QString still makes a valid one, so SaveText with empty text keeps its argument.
        if (arg.isValid())
            message.setArguments({arg});
        return client.asyncCall(message, timeoutMs);
    }

    // For finished calls only, since reply() does not wait.
    QString outcome(const QDBusPendingCall& pending)
    {
        const QDBusMessage reply = pending.reply();
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString()
                                                           : QStringLiteral("<error: %1>").arg(reply.errorMessage());
    }

    QString saveText(const QString& text)
    {
        QDBusConnection client = connect(QStringLiteral("client"));
        QDBusPendingCall pending = send(client, QStringLiteral("SaveText"), text);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 120000))
            return QStringLiteral("<no reply>");
        return outcome(pending);
    }

    // A prompt without a readable file gets a marker instead of dropping out, so the count stays
    // right and the loss is visible. Sorting makes the result independent of the order of the
    // prompts.
    QStringList storedTexts()
    {
        QStringList texts;
        for (const PromptItem& prompt : capture.prompts()) {
            QFile file(prompt.textFilePath.value_or(QString()));
            texts.append(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<lost>"));
        }
        texts.sort();
        return texts;
    }
};

// A file where the data folder should be: no user, root included, can write into it.
void blockDataFolder(const QString& data)
{
    // The folder has to go before a file can take its path. A failed assertion leaves only this
    // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(QDir(data).removeRecursively());
    QFile blocker(data);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
}

// The front application asked off the main thread, as the application does.
class SessionServiceInputOnWorkerTest : public SessionServiceInputTest {
protected:
    WorkspaceMonitor& serviceWorkspace() override { return workerWorkspace; }
};

} // namespace

// No text here starts or ends with white space, which the service trims away, so sent and stored
// can be compared exactly. The store is read once at the end, which also shows that no text was
// taken for a duplicate of another.
TEST_F(SessionServiceInputTest, HostileTextsAreStoredAsTheyCameAndNeverInterpreted)
{
    struct Case {
        const char* name;
        QString text;
        QString stored;
    };
    const QString controls = QStringLiteral("a\u0001b\u0007c\u001bd\u007fe\u0085f");
    const QString rtl = QStringLiteral("\u202Eevil.exe\u202C \u200Fשלום\u200E done");
    const QString html = QStringLiteral("<b>bold</b> <img src=\"file:///etc/passwd\"> <a href=\"javascript:x\">x</a> &amp;");
    const QString format = QStringLiteral("%1 %s %n {c} %@ %%");
    const Case cases[] = {
        {"control characters", controls, controls},
        {"right-to-left marks", rtl, rtl},
        {"html-looking", html, html},
        {"placeholders", format, format},
        // A lone surrogate cannot travel as UTF-8 (the bus refuses invalid UTF-8 outright):
        // the sending side turns it into a question mark.
        {"lone surrogate", QStringLiteral("before ") + QChar(0xD800) + QStringLiteral(" after"),
         QStringLiteral("before ? after")},
    };
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(saveText(c.text), QStringLiteral("saved"));
        expected.append(c.stored);
    }
    expected.sort();
    EXPECT_EQ(storedTexts(), expected);
}

// Looks at the files as well as the prompts, so a refused text that left a file behind would be
// noticed.
TEST_F(SessionServiceInputTest, EmptyAndTenMegabyteTextsStoreNothing)
{
    EXPECT_EQ(saveText(QString()), QStringLiteral("noSelection"));
    EXPECT_EQ(saveText(QString(10 * 1024 * 1024, QLatin1Char('z'))), QStringLiteral("tooLong"));
    EXPECT_TRUE(capture.prompts().isEmpty());
    EXPECT_TRUE(capture.dataFiles().isEmpty());
}

// 2000 calls over 400 texts make five of each: text 0 goes out at i = 0, 400, 800, 1200 and 1600.
// One save and four duplicates per text give 400 saved and 1600 duplicate.
TEST_F(SessionServiceInputTest, ABurstOfTwoThousandCallsStoresEachDistinctTextOnceAndStaysResponsive)
{
    constexpr int calls = 2000;
    constexpr int distinct = 400;
    QDBusConnection client = connect(QStringLiteral("burst"));
    const qint64 residentBefore = residentKb();
    QList<QDBusPendingCall> pending;
    pending.reserve(calls);
    QList<QDBusPendingCall> showLibrary;
    for (int i = 0; i < calls; ++i) {
        // Every text comes five times, the repeats spread through the burst.
        pending.append(send(client, QStringLiteral("SaveText"),
                            QStringLiteral("burst prompt number %1 about gardens").arg(i % distinct)));
        // True at i = 250, 750, 1250 and 1750, so four window requests sit among the captures.
        if (i % 500 == 250)
            showLibrary.append(send(client, QStringLiteral("ShowLibrary"), QVariant()));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(pending.begin(), pending.end(), [](const QDBusPendingCall& p) { return p.isFinished(); }); },
        600000));
    // There is no separate wait: the last ShowLibrary went out well before the last text, so it
    // must be answered by the time the whole burst is.
    for (const QDBusPendingCall& call : std::as_const(showLibrary)) {
        ASSERT_TRUE(call.isFinished());
        EXPECT_EQ(call.reply().type(), QDBusMessage::ReplyMessage) << call.reply().errorMessage().toStdString();
    }
    EXPECT_EQ(windows.calls.count(QStringLiteral("showLibrary")), showLibrary.size());

    QMap<QString, int> outcomes;
    for (const QDBusPendingCall& call : std::as_const(pending))
        ++outcomes[outcome(call)];
    EXPECT_EQ(outcomes.value(QStringLiteral("saved")), distinct) << outcomes.keys().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(outcomes.value(QStringLiteral("duplicate")), calls - distinct);

    const QStringList texts = storedTexts();
    // Prompts, distinct texts and files must agree at 400: none stored twice, none missing, no
    // spare file left over.
    EXPECT_EQ(texts.size(), distinct);
    EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), distinct);
    EXPECT_FALSE(texts.contains(QStringLiteral("<lost>")));
    EXPECT_EQ(capture.dataFiles().size(), distinct);

    // Two thousand small texts need a few megabytes, never hundreds.
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in its quarantine (256 MiB by
    // default) instead of reusing it.
    constexpr qint64 allowanceKb = (200 + 256) * 1024;
#else
    // In kB, the unit of residentKb(): 200 * 1024 = 204800.
    constexpr qint64 allowanceKb = 200 * 1024;
#endif
    const qint64 residentAfter = residentKb();
    // A start value of -1 means that the memory use could not be read, and the difference would
    // say nothing.
    ASSERT_GT(residentBefore, 0);
    EXPECT_LT(residentAfter - residentBefore, allowanceKb) << residentBefore << " kB -> " << residentAfter << " kB";
}

// One text is stored first, to show that the failed capture neither adds a prompt nor removes the
// earlier one, whose file went with the folder.
TEST_F(SessionServiceInputTest, AnUnwritableDataFolderFailsTheCaptureAndStoresNothing)
{
    ASSERT_EQ(saveText(QStringLiteral("stored before")), QStringLiteral("saved"));
    const QString data = capture.files.baseDirectory();
    ASSERT_NO_FATAL_FAILURE(blockDataFolder(data));

    EXPECT_EQ(saveText(QStringLiteral("cannot be written")), QStringLiteral("failed"));
    EXPECT_EQ(capture.prompts().size(), 1);
    // The blocking file must keep its content: the failed capture may neither replace it with a
    // folder nor write into it.
    QFile check(data);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("not a folder"));
}

TEST_F(SessionServiceInputOnWorkerTest, ABurstStoresEachDistinctTextOnceWithTheFrontApplication)
{
    constexpr int calls = 300;
    constexpr int distinct = 60;
    QDBusConnection client = connect(QStringLiteral("burst"));
    QList<QDBusPendingCall> pending;
    for (int i = 0; i < calls; ++i)
        pending.append(send(client, QStringLiteral("SaveText"),
                            QStringLiteral("worker burst prompt %1 about rivers").arg(i % distinct)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(pending.begin(), pending.end(), [](const QDBusPendingCall& p) { return p.isFinished(); }); },
        600000));
    // Of the calls with the same text, exactly one saved it.
    QList<QStringList> outcomesOfText(distinct);
    for (int i = 0; i < calls; ++i)
        outcomesOfText[i % distinct].append(outcome(pending[i]));
    for (int t = 0; t < distinct; ++t) {
        EXPECT_EQ(outcomesOfText[t].count(QStringLiteral("saved")), 1) << t;
        EXPECT_EQ(outcomesOfText[t].count(QStringLiteral("duplicate")), calls / distinct - 1) << t;
    }

    const QStringList texts = storedTexts();
    EXPECT_EQ(texts.size(), distinct);
    EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), distinct);
    EXPECT_EQ(capture.dataFiles().size(), distinct);
    for (const PromptItem& prompt : capture.prompts())
        EXPECT_EQ(prompt.sourceApp, QStringLiteral("Notes"));
}

TEST_F(SessionServiceInputOnWorkerTest, AnUnwritableDataFolderFailsTheCaptureAndStoresNothing)
{
    ASSERT_EQ(saveText(QStringLiteral("stored before")), QStringLiteral("saved"));
    ASSERT_NO_FATAL_FAILURE(blockDataFolder(capture.files.baseDirectory()));

    EXPECT_EQ(saveText(QStringLiteral("cannot be written")), QStringLiteral("failed"));
    // Stops here on an empty list, because constFirst() needs an element. The one prompt left is
    // the text stored before the folder was blocked.
    ASSERT_EQ(capture.prompts().size(), 1);
    EXPECT_EQ(capture.prompts().constFirst().sourceApp, QStringLiteral("Notes"));
}
