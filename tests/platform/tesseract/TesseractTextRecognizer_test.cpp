#include "platform/tesseract/TesseractTextRecognizer.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <omp.h>
#include <thread>

using namespace kestrum;

namespace {

const QStringList kAllLanguages{"ru", "en", "de", "fr", "es", "it", "pt", "zh-Hans", "zh-Hant", "ja", "ko", "ar", "uk"};

// A window-like image with one line of English, Russian and German text,
// at an ordinary interface size.
QImage renderedScreenshot(const QStringList& lines, QSize size = QSize(800, 300), int pixelSize = 15)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    int y = 60;
    for (const QString& line : lines) {
        p.drawText(40, y, line);
        y += 3 * pixelSize;
    }
    return image;
}

const QStringList kLines{
    QStringLiteral("Settings General Appearance Window"),
    QString::fromUtf8("Привет мир, настройки окна"),
    QString::fromUtf8("Größe der Schriftart ändern"),
};

TesseractTextRecognizer& sharedRecognizer()
{
    // One instance for the program: loading thirteen languages takes a while.
    static TesseractTextRecognizer instance;
    return instance;
}

} // namespace

TEST(TesseractTextRecognizer, AllThirteenLanguagesAreInstalled)
{
    ASSERT_FALSE(sharedRecognizer().dataPath().isEmpty());
    EXPECT_EQ(sharedRecognizer().installedLanguages(kAllLanguages), kAllLanguages);
    EXPECT_EQ(TesseractTextRecognizer::tesseractLanguage("zh-Hant"), QString("chi_tra"));
    EXPECT_EQ(TesseractTextRecognizer::tesseractLanguage("xx"), QString());
}

TEST(TesseractTextRecognizer, ReadsOneResultPerLineInThreeLanguages)
{
    const QStringList lines = sharedRecognizer().recognizeLines(renderedScreenshot(kLines), kAllLanguages);
    ASSERT_EQ(lines.size(), 3) << lines.join(" | ").toStdString();
    const QList<QStringList> expectedWords{
        {"Settings", "General", "Appearance", "Window"},
        {QString::fromUtf8("Привет"), QString::fromUtf8("настройки"), QString::fromUtf8("окна")},
        {QString::fromUtf8("Größe"), QString::fromUtf8("Schriftart"), QString::fromUtf8("ändern")},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(lines[i].endsWith(QChar(u'\n')));
        for (const QString& word : expectedWords[i])
            EXPECT_TRUE(lines[i].contains(word)) << word.toStdString() << " in " << lines[i].toStdString();
    }
}

TEST(TesseractTextRecognizer, SmallInterfaceTextOnALargeScreen)
{
    QStringList lines;
    for (int i = 0; i < 4; ++i)
        lines << kLines;
    const QStringList read =
        sharedRecognizer().recognizeLines(renderedScreenshot(lines, QSize(1920, 1080), 12), kAllLanguages);
    const QString all = read.join(QChar(u'\n'));
    for (const char* word : {"Appearance", "настройки", "Schriftart"})
        EXPECT_EQ(all.count(QString::fromUtf8(word)), 4) << word << "\n" << all.toStdString();
}

// A tall page is read in two strips at once; every line comes back once, in
// its place, whether it lay above or below the cut.
TEST(TesseractTextRecognizer, ATallPageReadsEveryLineOnceInOrder)
{
    QStringList lines;
    for (int i = 1; i <= 24; ++i)
        lines << QStringLiteral("Entry %1 of the quarterly report").arg(i);
    const QStringList read = recognizer().recognizeLines(renderedScreenshot(lines, QSize(900, 1200), 15), {"en"});
    ASSERT_EQ(read.size(), lines.size()) << read.join('\n').toStdString();
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(read[i], lines[i]);
}

// No parallel level may become active: every region runs on its caller.
// The setting is per thread, and captures recognise on pool threads, so it is
// checked on a fresh thread that did not make the sharedRecognizer.
TEST(TesseractTextRecognizer, RecognitionRunsWithoutAnOpenMpTeamOnEveryThread)
{
    const QImage image = renderedScreenshot(kLines);
    sharedRecognizer(); // made here, on the test's thread
    int before = -1;
    int after = -1;
    std::thread worker([&] {
        before = omp_get_max_active_levels();
        sharedRecognizer().recognizeLines(image, {"en"});
        after = omp_get_max_active_levels();
    });
    worker.join();
    ASSERT_NE(before, 0) << "a fresh thread starts with parallel levels allowed";
    EXPECT_EQ(after, 0);
}

TEST(TesseractTextRecognizer, NothingToReadGivesNoLines)
{
    QImage blank(800, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(sharedRecognizer().recognizeLines(blank, kAllLanguages).isEmpty());
    EXPECT_TRUE(sharedRecognizer().recognizeLines(QImage(), kAllLanguages).isEmpty());
    EXPECT_TRUE(sharedRecognizer().recognizeLines(QImage(2, 2, QImage::Format_RGB32), kAllLanguages).isEmpty());
    // No language it knows: nothing is loaded and nothing read.
    EXPECT_TRUE(sharedRecognizer().recognizeLines(renderedScreenshot(kLines), {"xx"}).isEmpty());
}

TEST(TesseractTextRecognizer, ConcurrentCallsShareTheEngineSafely)
{
    const QImage image = renderedScreenshot(kLines);
    auto a = QtConcurrent::run([&] { return sharedRecognizer().recognizeLines(image, kAllLanguages); });
    auto b = QtConcurrent::run([&] { return sharedRecognizer().recognizeLines(image, kAllLanguages); });
    const QStringList first = a.result();
    EXPECT_EQ(first.size(), 3);
    EXPECT_EQ(first, b.result());
}

TEST(TesseractTextRecognizer, AnEmptyDataFolderReadsNothing)
{
    QTemporaryDir empty;
    const TesseractTextRecognizer none(empty.path());
    EXPECT_TRUE(none.installedLanguages(kAllLanguages).isEmpty());
    EXPECT_TRUE(none.recognizeLines(renderedScreenshot(kLines), kAllLanguages).isEmpty());
}
