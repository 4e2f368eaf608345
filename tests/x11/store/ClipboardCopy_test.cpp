// Copying a prompt must reach other X clients through the CLIPBOARD
// selection, not only this process.
#include "core/store/FileStorageManager.h"
#include "core/store/PromptActionService.h"
#include "core/store/PromptItem.h"
#include "platform/process/BoundedProcess.h"

#include <QClipboard>
#include <QFuture>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// xclip asks this process for the selection, so the event loop must run
// while it waits.
ProcessResult readClipboardFromAnotherClient()
{
    // xclip blocks a pool thread here, which leaves the calling thread free to answer its request
    // for the selection.
    QFuture<ProcessResult> future = QtConcurrent::run([] {
        ProcessLimits limits;
        limits.timeoutMs = 10000;
        return runBoundedProcess("/usr/bin/xclip", {"-o", "-selection", "clipboard"}, {}, limits);
    });
    // The 15 s wait outlasts the 10 s process limit, so an xclip that hangs shows up as a failed
    // result instead of an endless wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 15000)) << "xclip did not finish";
    future.waitForFinished();
    return future.result();
}

} // namespace

TEST(ClipboardCopy, AnotherClientReadsTheWholePromptText)
{
    QTemporaryDir tmp;
    FileStorageManager files(tmp.filePath("Data"));
    QString text;
    // Three characters in each line take 2, 2 and 3 bytes in UTF-8, so the 3000 lines hold 12000
    // more bytes than characters and a length counted in characters would cut the text short.
    for (int i = 0; i < 3000; ++i)
        text += QString("Line %1: «quotes», emoji ✓, tabs\tand $HOME `not a shell`\n").arg(i);

    PromptItem item;
    item.id = QUuid::createUuid();
    item.title = "Title only";
    item.clickCount = 1;
    item.textFilePath = files.saveText(text, item.id);
    ASSERT_TRUE(item.textFilePath);

    PromptActionService::copyPrompt(item, files, *QGuiApplication::clipboard());
    // Starting from 1 tells an increment apart from a counter merely set to 1.
    EXPECT_EQ(item.clickCount, 2);

    const ProcessResult result = readClipboardFromAnotherClient();
    ASSERT_TRUE(result.ok()) << result.standardError.toStdString();
    EXPECT_EQ(result.standardOutput.size(), text.toUtf8().size());
    EXPECT_EQ(result.standardOutput, text.toUtf8());
}
