/*
 * Checks which stored prompt is picked as the duplicate of a new text. A small library writes each
 * text to a file in a temporary folder and keeps the prompts in a list, which is handed to the
 * finder together with the new text.
 */
#include "core/capture/DuplicateTextFinder.h"
#include "core/store/FileStorageManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

struct Library {
    QTemporaryDir dir;
    FileStorageManager files{dir.filePath(QStringLiteral("Data"))};
    QList<PromptItem> prompts;

    // The reference points into the list and the next add may invalidate it, so copy what you need
    // at once, as the test does with the id.
    const PromptItem& add(const QString& text, qint64 createdAtMs, PromptCaptureType type = PromptCaptureType::text)
    {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.captureTypeRaw = rawValue(type);
        p.createdAt = QDateTime::fromMSecsSinceEpoch(createdAtMs, Qt::UTC);
        p.textFilePath = files.saveText(text, p.id);
        prompts.append(p);
        return prompts.constLast();
    }
};

} // namespace

TEST(DuplicateTextFinder, TheNewestMatchWinsAndTiesGoToTheFirstStored)
{
    Library library;
    library.add(QStringLiteral("Same text"), 1000);
    const QUuid newest = library.add(QStringLiteral("same TEXT "), 3000).id;
    library.add(QStringLiteral("SAME text"), 3000);
    library.add(QStringLiteral("Same text"), 2000);
    // The newest prompt with these words, but a screenshot, so it must not win.
    library.add(QStringLiteral("Same text"), 9000, PromptCaptureType::screenshot);
    library.add(QStringLiteral("Other text"), 8000);

    DuplicateTextFinder finder(library.files);
    // Twice: the second call works from the folded texts it kept.
    for (int pass = 0; pass < 2; ++pass) {
        const std::optional<PromptItem> found = finder.find(library.prompts, QStringLiteral("  same text\r\n"));
        ASSERT_TRUE(found) << pass;
        EXPECT_EQ(found->id, newest) << pass;
        EXPECT_FALSE(finder.find(library.prompts, QStringLiteral("same  text"))) << pass;
    }
}
