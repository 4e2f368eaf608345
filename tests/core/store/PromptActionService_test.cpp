/*
 * Runs PromptActionService::copyPrompt against real text files in a temporary folder and the
 * application's clipboard. The fixture saves each prompt's text through FileStorageManager, so a
 * copy has to read it back from disk before it can reach the clipboard. The clipboard is shared by
 * the whole process and outlives a single test, so its content is compared only after a copy made
 * in the same test.
 */
#include "core/store/FileStorageManager.h"
#include "core/store/PromptActionService.h"
#include "core/store/PromptItem.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

class PromptActionServiceTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // Stays below tmp: members are built in declaration order and this path comes from tmp.
    FileStorageManager files{tmp.filePath("Data")};
    QClipboard& clipboard = *QGuiApplication::clipboard();

    PromptItem prompt(const QString& text)
    {
        PromptItem item;
        item.id = QUuid::createUuid();
        item.title = "The title";
        item.clickCount = 1;
        item.textFilePath = files.saveText(text, item.id);
        return item;
    }
};

} // namespace

TEST_F(PromptActionServiceTest, CopiesTheFullTextAndCountsTheUse)
{
    const QString text = "First line\n\nSecond — line with ✓ and a tab\t.";
    PromptItem item = prompt(text);
    PromptActionService::copyPrompt(item, files, clipboard);
    EXPECT_EQ(clipboard.text(QClipboard::Clipboard), text);
    EXPECT_EQ(item.clickCount, 2);
    PromptActionService::copyPrompt(item, files, clipboard);
    EXPECT_EQ(item.clickCount, 3);
}

TEST_F(PromptActionServiceTest, FallsBackToTheTitleWhenTheTextCannotBeRead)
{
    PromptItem missing = prompt("gone");
    // The item keeps its path while the file goes, so the read fails; the use still counts, 1 to
    // 2.
    files.deleteFiles(missing.id);
    PromptActionService::copyPrompt(missing, files, clipboard);
    EXPECT_EQ(clipboard.text(), "The title");
    EXPECT_EQ(missing.clickCount, 2);

    PromptItem noPath;
    noPath.title = "Screenshot title";
    PromptActionService::copyPrompt(noPath, files, clipboard);
    EXPECT_EQ(clipboard.text(), "Screenshot title");
    EXPECT_EQ(noPath.clickCount, 1);

    // The text was saved, but the path now leaves the Data folder, and the title is expected
    // instead.
    PromptItem outside = prompt("x");
    outside.textFilePath = "/etc/hostname";
    PromptActionService::copyPrompt(outside, files, clipboard);
    EXPECT_EQ(clipboard.text(), "The title");
}

TEST_F(PromptActionServiceTest, ReplacesEverythingTheClipboardHeld)
{
    auto* before = new QMimeData;
    before->setHtml("<b>old</b>");
    before->setData("application/x-old", "bytes");
    // The clipboard takes ownership of the object, so nothing here deletes it.
    clipboard.setMimeData(before);

    PromptItem item = prompt("new <b>text</b>");
    PromptActionService::copyPrompt(item, files, clipboard);

    const QMimeData* now = clipboard.mimeData();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), "new <b>text</b>");
    EXPECT_FALSE(now->hasHtml());
    EXPECT_FALSE(now->hasFormat("application/x-old"));
}
