/*
 * Checks the layout and index helpers through their static functions and a stateful column
 * balancer. The layout half pins estimated card heights, then the two-column split, computed both
 * from a full list and card by card. The index half feeds text and annotation bytes through the
 * builders to fix what happens to unreadable entries.
 */
#include "core/librarywindow/LibraryIndexes.h"
#include "core/librarywindow/PromptGridLayout.h"
#include "core/store/FileStorageManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

TEST(PromptGridLayout, EstimatesFromTheFirst300Characters)
{
    using T = PromptCaptureType;
    // The expected values move in steps: each line after the first adds 19 and a screenshot adds
    // 230, so seven lines with a screenshot give 194 + 6 * 19 + 230 = 538.
    const struct {
        QString text;
        T type;
        int expected;
    } table[] = {
        {"", T::text, 194},
        {"short", T::text, 194},
        {QString(500, QChar('x')), T::text, 308},       // 300 kept, 7 wraps
        {"one\ntwo\nthree", T::text, 232},              // 3 lines
        {QString(49, QChar('x')), T::text, 213},        // 2 wraps
        {QString(20, QChar('\n')), T::text, 308},       // lines capped at 7
        {"", T::textWithScreenshot, 424},
        {QString(300, QChar('x')), T::textWithScreenshot, 538},
    };
    for (const auto& row : table)
        EXPECT_EQ(PromptGridLayout::estimatedComfortableHeight(row.text, row.type), row.expected)
            << row.text.size();
}

TEST(PromptGridLayout, ColumnsTakeTheShorterSideWithTiesLeft)
{
    // Card 0 goes left on the 0-0 tie, card 1 goes right (0 < 194), and card 2 goes left because
    // 194 < 308.
    auto cols = PromptGridLayout::masonryColumns({194, 308, 194});
    EXPECT_EQ(cols.left, (QList<qsizetype>{0, 2}));
    EXPECT_EQ(cols.right, (QList<qsizetype>{1}));
    cols = PromptGridLayout::masonryColumns({200, 200, 200, 200});
    EXPECT_EQ(cols.left, (QList<qsizetype>{0, 2}));
    EXPECT_EQ(cols.right, (QList<qsizetype>{1, 3}));
    cols = PromptGridLayout::masonryColumns({});
    EXPECT_TRUE(cols.left.isEmpty() && cols.right.isEmpty());
}

TEST(PromptGridLayout, CardsPlacedOneAtATimeTakeTheColumnsOfTheWholeList)
{
    const struct {
        QList<int> heights;
        QList<int> columns;
    } table[] = {
        {{194, 308, 194}, {0, 1, 0}},
        {{200, 200, 200, 200}, {0, 1, 0, 1}},
        {{538, 194, 194, 194, 194}, {0, 1, 1, 1, 0}},       // a tall first card holds the left
        {{194, 194, 538, 194, 194, 194}, {0, 1, 0, 1, 1, 1}},
        {{308, 292, 194}, {0, 1, 1}},                         // left is taller: the next goes right
        {{}, {}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.heights.size());
        // The balance carries column heights from one place() call to the next, so each row needs
        // a fresh one and its cards must be placed in list order.
        PromptGridLayout::Balance balance;
        QList<int> placed;
        for (int h : row.heights)
            placed.append(balance.place(h));
        EXPECT_EQ(placed, row.columns);
        // Each card's column is the one the whole list gives it.
        const PromptGridLayout::Columns whole = PromptGridLayout::masonryColumns(row.heights);
        // Left cards are checked too, by their absence from the right list.
        for (qsizetype i = 0; i < placed.size(); ++i)
            EXPECT_EQ(whole.right.contains(i), placed[i] == 1) << i;
    }
}

TEST(LibraryIndexes, ProviderTextJoinsWhatIsThere)
{
    EXPECT_EQ(LibraryIndexes::providerText("a", "b"), "a\nb");
    EXPECT_EQ(LibraryIndexes::providerText("a", ""), "a");
    EXPECT_EQ(LibraryIndexes::providerText("", "b"), "b");
    EXPECT_EQ(LibraryIndexes::providerText("", ""), "");
}

TEST(LibraryIndexes, TextIndexGivesEmptyTextsForMissingAndUndecodableFiles)
{
    QTemporaryDir dir;
    FileStorageManager files(dir.filePath("Data"));
    const QUuid good = QUuid::createUuid(), bad = QUuid::createUuid(), gone = QUuid::createUuid(),
                none = QUuid::createUuid();
    const QString goodPath = *files.saveText("hello", good);
    const QString badPath = files.textFilePath(bad);
    QFile f(badPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 0xff and 0xfe can never occur in valid UTF-8, so decoding fails although the file exists.
    f.write("\xff\xfe\xfa");
    // Closing flushes the buffered bytes, so the index reads the full content.
    f.close();
    const auto index = LibraryIndexes::buildTextIndex(
        {{good, goodPath}, {bad, badPath}, {gone, files.textFilePath(gone)}, {none, std::nullopt}}, files);
    // value() also returns an empty string for an absent key, so the size check shows that failed
    // entries are kept.
    EXPECT_EQ(index.size(), 4);
    EXPECT_EQ(index.value(good), "hello");
    EXPECT_EQ(index.value(bad), "");
    EXPECT_EQ(index.value(gone), "");
    EXPECT_TRUE(index.contains(none));
    EXPECT_EQ(index.value(none), "");
}

TEST(LibraryIndexes, AnnotationIndexSkipsUndecodableAndEmptyTexts)
{
    const QUuid junk = QUuid::createUuid();
    // Unlike the text index, which keeps an empty text, this one drops the entry.
    const auto index = LibraryIndexes::buildAnnotationIndex({{junk, QByteArray("not json")}}, AppLanguage::en);
    EXPECT_TRUE(index.isEmpty());
}
