/*
 * Finds which files the process has mapped and tells the kernel to let go of the resident pages of
 * chosen ones. Both drop methods match mappings by path and permissions, then call madvise and add
 * up the lengths it accepted. Code mappings are judged from the process mappings alone, while
 * read-only data needs smaps, which also tells whether a mapping holds private page copies.
 */
#include "MappedCode.h"

#include "platform/ProcessMappings.h"

#include <QFile>

#include <sys/mman.h>

namespace kestrum {

namespace {

// The mappings of files only.
template<typename Visit>
void forEachMapping(Visit visit)
{
    forEachProcessMapping([&](const ProcessMapping& m) {
        if (m.path.startsWith(QLatin1Char('/')))
            visit(m);
    });
}

} // namespace

QSet<QString> MappedCode::files()
{
    QSet<QString> paths;
    forEachMapping([&](const ProcessMapping& m) { paths.insert(m.path); });
    return paths;
}

qint64 MappedCode::dropReadOnly(const QSet<QString>& paths)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return 0;
    // A mapping's line "start-end perms offset dev inode path", then its
    // fields; "Anonymous:" counts its private copies of pages.
    struct Candidate {
        // Copied until an "Anonymous:" field proves otherwise, so a mapping without that field is
        // left alone.
        quintptr start = 0;
        quintptr end = 0;
        bool wanted = false;
        bool copied = true;
    };
    QList<Candidate> candidates;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || fields[0].isEmpty())
            continue;
        // Field lines follow their mapping's header line, so a value belongs to the last
        // candidate. "Anonymous: 0 kB" clears its copied flag, "Anonymous: 8 kB" leaves it set.
        if (fields[0].endsWith(':')) {
            if (!candidates.isEmpty() && fields[0] == "Anonymous:" && fields.size() >= 2)
                candidates.last().copied = fields[1] != "0";
            continue;
        }
        const QList<QByteArray> range = fields[0].split('-');
        if (range.size() != 2 || fields.size() < 2)
            continue;
        Candidate c;
        bool okStart = false;
        bool okEnd = false;
        c.start = range[0].toULongLong(&okStart, 16);
        c.end = range[1].toULongLong(&okEnd, 16);
        // The path starts at the sixth field and may hold spaces, so the rest is joined again:
        // "/opt/a b.so" arrives as two fields.
        c.wanted = okStart && okEnd && c.end > c.start && (fields[1] == "r-xp" || fields[1] == "r--p")
            && fields.size() >= 6 && paths.contains(QString::fromLocal8Bit(fields.mid(5).join(' ')));
        candidates.append(c);
    }
    qint64 advised = 0;
    for (const Candidate& c : std::as_const(candidates)) {
        if (!c.wanted || c.copied)
            continue;
        // On a private mapping this discards changed pages for good, hence the check for copies
        // above.
        if (::madvise(reinterpret_cast<void*>(c.start), c.end - c.start, MADV_DONTNEED) == 0)
            advised += qint64(c.end - c.start);
    }
    return advised;
}

qint64 MappedCode::dropCode(const QSet<QString>& paths)
{
    qint64 advised = 0;
    forEachMapping([&](const ProcessMapping& m) {
        // Executable and never written: a private copy of a code page cannot exist.
        if (m.permissions != "r-xp" || !paths.contains(m.path) || m.end <= m.start)
            return;
        if (::madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED) == 0)
            advised += qint64(m.end - m.start);
    });
    return advised;
}

} // namespace kestrum
