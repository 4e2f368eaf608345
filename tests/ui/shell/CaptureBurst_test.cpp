/*
 * Sends fifty SaveText calls at once over a private D-Bus session bus and checks that each
 * distinct new text is stored exactly once. The calls go through KestrumSessionService and
 * AppDelegate to the real capture service, whose store already holds 10,000 prompts; only the
 * desktop side is faked. The test groups its texts by their folded form, predicts the answers for
 * each group, and then compares both the replies and the stored files with that prediction. SetUp
 * must fill the library and attach the service to the delegate before the service goes on the bus.
 */
#include "PrivateSessionBus.h"
#include "ShellFakes.h"

#include "core/capture/CaptureFixture.h"
#include "core/capture/DuplicateTextFinder.h"
#include "core/shell/SelectedTextCapture.h"
#include "core/workspace/WorkspaceMonitor.h"
#include "platform/fake/FakeFrontmostApplicationProvider.h"
#include "platform/fake/FakeSelectionReader.h"
#include "platform/fake/FakeSyntheticCopy.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/KestrumSessionService.h"
#include "ui/shell/PromptCapturePipeline.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

constexpr int kLibrarySize = 10000;

// The number makes each text unique, while topics repeat: 333 gives "Library prompt 333" on topic
// 42, since 333 % 97 is 42.
QString libraryText(int i)
{
    return QStringLiteral("Library prompt %1: summarise the notes on topic %2.").arg(i).arg(i % 97);
}

// The real capture service behind the application's session service, over
// a store that already holds a large library.
class CaptureBurstTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after everything that talks over it.
    PrivateSessionBus bus;
    CaptureFixture capture;
    FakeFrontmostApplicationProvider provider;
    WorkspaceMonitor workspace{provider};
    FakeSelectionReader selections;
    FakeSyntheticCopy copy;
    SelectedTextCapture selectedText{workspace, selections, copy};
    PromptCapturePipeline pipeline{*capture.service};
    RecordingWindowActions windows;
    std::unique_ptr<AppDelegate> delegate;
    KestrumSessionService service;
    QStringList connections;

    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        FrontmostApplication front;
        front.window = {0x2200003, 777, true};
        front.name = QStringLiteral("Notes");
        provider.setFrontmost(front);
        // An assertion that fails inside fillLibrary() only leaves that function; this wrapper
        // makes it end SetUp too.
        ASSERT_NO_FATAL_FAILURE(fillLibrary());

        AppDelegate::Services services;
        services.workspace = &workspace;
        services.selectedText = &selectedText;
        services.pipeline = &pipeline;
        services.windows = &windows;
        services.captureAccessAvailable = [] { return true; };
        delegate = std::make_unique<AppDelegate>(std::move(services));
        // Attached before registration, so that no call can arrive while the service has no
        // delegate behind it.
        delegate->attachSessionService(service);
        ASSERT_EQ(service.registerOn(connect(QStringLiteral("burst-app"))),
                  KestrumSessionService::Registration::registered);
    }
    void TearDown() override
    {
        // Qt keeps a named connection open until it is disconnected by name, which is why
        // connect() notes each name.
        for (const QString& name : connections)
            QDBusConnection::disconnectFromBus(name);
    }

    QDBusConnection connect(const QString& name)
    {
        // connectToBus() hands back the existing connection when a name is used again, so a number
        // that grows across tests keeps the names apart.
        static int serial = 0;
        const QString unique = name + QString::number(++serial);
        connections.append(unique);
        return QDBusConnection::connectToBus(bus.address(), unique);
    }

    // Text prompts with their files and tag records, written as a restore
    // would: one transaction, files written directly.
    void fillLibrary()
    {
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
        // One transaction spares a commit for each of the 10,000 inserts.
        ASSERT_TRUE(capture.context().transaction([&] {
            for (int i = 0; i < kLibrarySize; ++i) {
                PromptItem p;
                p.id = QUuid::createUuid();
                p.title = QStringLiteral("Library prompt");
                p.category = i % 3 ? QStringLiteral("writing") : QStringLiteral("code");
                p.tagsStorage = QStringLiteral("notes\ntopic");
                p.tagsRelation = {capture.engine.createTagEntity(QStringLiteral("notes")),
                                  capture.engine.createTagEntity(QStringLiteral("topic"))};
                // One second apart, so no two prompts share a creation time; the whole library
                // spans less than three hours, about thirty days ago.
                p.createdAt = start.addSecs(i);
                p.textFilePath = capture.files.textFilePath(p.id);
                QFile file(*p.textFilePath);
                if (!file.open(QIODevice::WriteOnly) || file.write(libraryText(i).toUtf8()) < 0)
                    return false;
                if (!capture.context().insertPrompt(p))
                    return false;
            }
            return true;
        }));
    }
};

} // namespace

TEST_F(CaptureBurstTest, FiftyCapturesStoreEveryDistinctTextOnceAndRefuseTheDuplicates)
{
    // New texts, the same texts again in other cases and with white space
    // around, and texts the library already holds.
    QStringList texts;
    QSet<QString> inLibrary;
    // The first matching branch wins, and the indexes reach back only to texts already made.
    // Numbers 9, 19, 29, 39 and 49 repeat library texts 333, 703, 1073, 1443 and 1813 in capitals;
    // ten more vary an earlier text, five copy one, and thirty are new. Texts 0, 6 and 8, for
    // example, fold to the same form: one must be saved and two refused.
    for (int i = 0; i < 50; ++i) {
        QString text;
        if (i % 10 == 9)
            text = libraryText(i * 37).toUpper();
        else if (i % 5 == 3)
            text = QStringLiteral("  ") + texts[i - 2].toLower() + QStringLiteral("\n");
        else if (i % 7 == 6)
            text = texts[i - 6];
        else
            text = QStringLiteral("Burst capture %1: plan the garden beds for week %2").arg(i).arg(i % 4);
        texts.append(text);
        if (i % 10 == 9)
            inLibrary.insert(DuplicateTextFinder::fold(text));
    }
    // Captures of the same text race through their tag proposals, so which
    // of them is saved is open; that exactly one is, is not.
    QHash<QString, QList<qsizetype>> callsOf;
    for (qsizetype i = 0; i < texts.size(); ++i)
        callsOf[DuplicateTextFinder::fold(texts[i])].append(i);
    // With the mix above there are 35 groups, 5 of them from the library, which leaves 30 new
    // texts and 20 duplicates. The assertions keep a changed mix from losing either kind.
    const qsizetype distinctNew = callsOf.size() - inLibrary.size();
    ASSERT_GT(distinctNew, 25);
    ASSERT_GT(texts.size() - distinctNew, 10);

    // All fifty at once, as fast as the bus takes them.
    QDBusConnection client = connect(QStringLiteral("burst-client"));
    QList<QDBusPendingCall> calls;
    // Sent without waiting for replies. The service lives in this process, so a blocking call here
    // would keep it from answering.
    for (const QString& text : std::as_const(texts)) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(KestrumSessionService::serviceName, KestrumSessionService::objectPath,
                                           KestrumSessionService::interfaceName, QStringLiteral("SaveText"));
        message.setArguments({text});
        // Shorter than the 180 seconds waited below, so a call that gets no answer ends as an
        // error and shows up in the outcomes.
        calls.append(client.asyncCall(message, 170000));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(calls.begin(), calls.end(), [](const QDBusPendingCall& c) { return c.isFinished(); }); },
        180000));

    QStringList outcomes;
    // An error becomes a text that is neither "saved" nor "duplicate", so it upsets the counts of
    // its group.
    for (const QDBusPendingCall& call : std::as_const(calls))
        outcomes.append(call.isError() ? QStringLiteral("<error: %1>").arg(call.error().message())
                                       : call.reply().arguments().value(0).toString());
    for (auto it = callsOf.constBegin(); it != callsOf.constEnd(); ++it) {
        QStringList answers;
        for (const qsizetype i : it.value())
            answers.append(outcomes[i]);
        // A text the library holds may not be saved at all; any other group has one save, and the
        // rest must be duplicates.
        const qsizetype saved = inLibrary.contains(it.key()) ? 0 : 1;
        EXPECT_EQ(answers.count(QStringLiteral("saved")), saved) << it.key().toStdString();
        EXPECT_EQ(answers.count(QStringLiteral("duplicate")), answers.size() - saved) << it.key().toStdString();
    }

    // Every distinct new text exactly once, nothing else added.
    const QList<PromptItem> prompts = capture.prompts();
    EXPECT_EQ(prompts.size(), kLibrarySize + distinctNew);
    QHash<QString, int> stored;
    for (const PromptItem& p : prompts) {
        ASSERT_TRUE(p.textFilePath);
        // A file that cannot be read counts as empty text, so its prompt is missing from the count
        // of its real text.
        stored[DuplicateTextFinder::fold(capture.files.loadText(*p.textFilePath).value_or(QString()))] += 1;
    }
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(stored.value(DuplicateTextFinder::fold(texts[i])), 1) << i << ": " << texts[i].toStdString();
}
