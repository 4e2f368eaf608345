/*
 * Checks that dropping the read-only pages of the vision libraries frees memory and leaves the
 * relocated pages in place. A text reading through the module brings the pages in; residentOf then
 * sums them from the kernel's own listing, and dropReadOnly runs between two such measurements.
 * The reading is repeated afterwards and must give the same text as the first one.
 */
#include "platform/vision/MappedCode.h"
#include "platform/vision/VisionModule.h"
#include "support/PrintedLine.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

struct Resident {
    qint64 readOnlyKiB = 0; // read-only mappings without private copies
    qint64 copiedKiB = 0; // read-only mappings the loader wrote (relocations)
};

// Resident kilobytes of the read-only mappings of `paths`.
Resident residentOf(const QSet<QString>& paths)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    // With -1 in both fields the lower bounds in the test fail, so an unreadable listing cannot
    // pass for an empty one.
    if (!smaps.open(QIODevice::ReadOnly))
        return {-1, -1};
    Resident total;
    bool counting = false;
    qint64 rss = 0;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A mapping starts with a line such as "7f00-7f10 r-xp 0 08:01 42 /lib/a.so": six fields
        // or more, the first with a dash. Its details follow on lines led by a name and a colon.
        if (fields.size() >= 6 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            counting = (fields[1] == "r-xp" || fields[1] == "r--p")
                       && paths.contains(QString::fromLocal8Bit(fields.mid(5).join(' ')));
        } else if (counting && fields.size() >= 2 && fields[0] == "Rss:") {
            // Rss precedes Anonymous within a mapping, so it is held until Anonymous picks the
            // total. Rss 40 with Anonymous 4 adds all 40 to copiedKiB.
            rss = fields[1].toLongLong();
        } else if (counting && fields.size() >= 2 && fields[0] == "Anonymous:") {
            (fields[1] == "0" ? total.readOnlyKiB : total.copiedKiB) += rss;
        }
    }
    return total;
}

} // namespace

// The read-only pages of libraries leave memory, their relocated pages stay
// (the libraries keep working), and the next call reads them back.
TEST(MappedCode, ReadOnlyPagesLeaveMemoryAndRelocationsStay)
{
    VisionModule module(QStringLiteral(KESTRUM_VISION_MODULE));
    ASSERT_TRUE(module.why().isEmpty()) << module.why().toStdString();
    const QSet<QString> libraries = module.libraries();
    const DeferredTextRecognizer recognizer(module);
    const QString first = recognizer.recognizeLines(test::printedLine("Window settings appearance"), {"en"}).join(' ');
    ASSERT_TRUE(first.contains("settings")) << first.toStdString();

    // The second round drops pages that the reading at the end of the first brought back.
    for (int round = 0; round < 2; ++round) {
        const Resident before = residentOf(libraries);
        ASSERT_GT(before.readOnlyKiB, 1024) << "a reading uses the libraries' code and tables";
        ASSERT_GT(before.copiedKiB, 0) << "the libraries have relocated read-only pages";
        EXPECT_GT(MappedCode::dropReadOnly(libraries), 0);
        const Resident after = residentOf(libraries);
        EXPECT_LT(after.readOnlyKiB, 256) << round;
        EXPECT_EQ(after.copiedKiB, before.copiedKiB) << round;
        const QString again =
            recognizer.recognizeLines(test::printedLine("Window settings appearance"), {"en"}).join(' ');
        EXPECT_EQ(again, first) << round;
    }
}
