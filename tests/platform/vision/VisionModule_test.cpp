/*
 * Loads the vision module from a built library, a missing file and a library without its entry
 * points, and checks what the text recognizer and person detector then answer. Other tests cover
 * where the module is looked for and whether its executable pages leave memory when idle. Each
 * recognizer or detector works through a module made before it, which therefore outlives it. The
 * idle test measures with residentCode after a reading and again while it waits.
 */
#include "platform/vision/VisionModule.h"
#include "support/PrintedLine.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrum;

namespace {

// Resident kilobytes of the executable mappings of `paths`.
qint64 residentCode(const QSet<QString>& paths)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    qint64 total = 0;
    bool counting = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Only r-xp mappings count, so constant tables in r--p mappings do not enter the limits
        // used below. Fields from the sixth on are joined again because a path may contain spaces.
        if (fields.size() >= 6 && fields[0].contains('-') && !fields[0].endsWith(':'))
            counting = fields[1] == "r-xp" && paths.contains(QString::fromLocal8Bit(fields.mid(5).join(' ')));
        else if (counting && fields.size() >= 2 && fields[0] == "Rss:")
            total += fields[1].toLongLong();
    }
    return total;
}

} // namespace

TEST(VisionModule, TheBuiltModuleReadsTextAndCountsPersons)
{
    VisionModule module(QStringLiteral(KESTRUM_VISION_MODULE));
    // An empty why() means the module loaded. The assertion stops the test here and prints the
    // reason otherwise.
    ASSERT_TRUE(module.why().isEmpty()) << module.why().toStdString();
    const DeferredTextRecognizer recognizer(module);
    const QString lines = recognizer.recognizeLines(test::printedLine("Window settings appearance"), {"en"}).join(' ');
    EXPECT_TRUE(lines.contains("settings")) << lines.toStdString();
    const DeferredPersonDetector detector(module);
    // A module that failed to load also gives 0, so this number means something only after the
    // check of why() above.
    EXPECT_EQ(detector.countPersons(test::printedLine("no people here")), 0);
}

TEST(VisionModule, AMissingOrForeignModuleLeavesBothEmptyAndSaysWhy)
{
    QTemporaryDir dir;
    const QString foreign = dir.filePath("libkestrum-vision.so");
    // A shared library without the module's entry points.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1"), foreign));
    // The first path has no file to open; the second opens but lacks the entry points. Both must
    // end in the same state: a reason, no recognizer, and wrappers that answer with nothing.
    for (const QString& path : {dir.filePath("missing.so"), foreign}) {
        VisionModule module(path);
        EXPECT_FALSE(module.why().isEmpty()) << path.toStdString();
        EXPECT_EQ(module.textRecognizer(), nullptr);
        const DeferredTextRecognizer recognizer(module);
        EXPECT_TRUE(recognizer.recognizeLines(test::printedLine("Window settings"), {"en"}).isEmpty());
        const DeferredPersonDetector detector(module);
        EXPECT_EQ(detector.countPersons(test::printedLine("x")), 0);
    }
}

TEST(VisionModule, FoundBesideTheProgramElseInTheInstalledLibraryFolder)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    // Nothing beside the program: the installed tree's place, under the same
    // prefix and outside the program's folder.
    const QString installed = VisionModule::defaultPath(bin);
    EXPECT_TRUE(installed.endsWith("/kestrum/libkestrum-vision.so")) << installed.toStdString();
    // The slash after the folder matters: without it a neighbour such as "bin2" would count as
    // lying inside "bin".
    EXPECT_TRUE(installed.startsWith(dir.path() + "/")) << installed.toStdString();
    EXPECT_FALSE(installed.startsWith(bin + "/")) << installed.toStdString();
    // The path is built by leaving the program's folder, and no ".." may remain in it.
    EXPECT_EQ(installed, QDir::cleanPath(installed));

    // A build tree keeps the module beside the program, which wins.
    QFile beside(bin + "/libkestrum-vision.so");
    // An empty file is enough, since the lookup goes by presence and loads nothing.
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    EXPECT_EQ(VisionModule::defaultPath(bin), bin + "/libkestrum-vision.so");
}

// A while after the last call the code of the module and its libraries
// leaves memory; the next call reads it back and works as before.
TEST(VisionModule, IdleCodeLeavesMemoryAndComesBackOnTheNextCall)
{
    // An idle time of 300 ms keeps the wait in each round short.
    VisionModule module(QStringLiteral(KESTRUM_VISION_MODULE), std::chrono::milliseconds(300));
    ASSERT_TRUE(module.why().isEmpty()) << module.why().toStdString();
    const QSet<QString> libraries = module.libraries();
    // The set must reach beyond the module's own file to the engine it links, or the measurements
    // below would miss most of the code in use.
    EXPECT_TRUE(std::any_of(libraries.begin(), libraries.end(), [](const QString& path) {
        return path.contains("libtesseract");
    })) << QStringList(libraries.values()).join(' ').toStdString();
    const DeferredTextRecognizer recognizer(module);
    for (int round = 0; round < 2; ++round) {
        const QString lines =
            recognizer.recognizeLines(test::printedLine("Window settings appearance"), {"en"}).join(' ');
        EXPECT_TRUE(lines.contains("settings")) << lines.toStdString();
        EXPECT_GT(residentCode(libraries), 1024) << "a reading runs the libraries' code";
        // qWaitFor handles events while it polls, for up to 20 seconds, so timers living on this
        // thread can still fire.
        EXPECT_TRUE(QTest::qWaitFor([&] { return residentCode(libraries) < 256; }, 20000))
            << residentCode(libraries) << " KB still resident";
    }
}
