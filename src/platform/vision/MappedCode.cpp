#include "MappedCode.h"

#include <QFile>

#include <sys/mman.h>

namespace kestrum {

namespace {

struct Mapping {
    quintptr start = 0;
    quintptr end = 0;
    QByteArray permissions;
    QString path;
};

template<typename Visit>
void forEachMapping(Visit visit)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    // "start-end perms offset dev inode path"; anonymous mappings have no path.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || !fields[5].startsWith('/'))
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        if (range.size() != 2)
            continue;
        Mapping mapping;
        bool ok = false;
        mapping.start = range[0].toULongLong(&ok, 16);
        if (!ok)
            continue;
        mapping.end = range[1].toULongLong(&ok, 16);
        if (!ok)
            continue;
        mapping.permissions = fields[1];
        // A path with spaces was split with the line.
        mapping.path = QString::fromLocal8Bit(fields.mid(5).join(' '));
        visit(mapping);
    }
}

} // namespace

QSet<QString> MappedCode::files()
{
    QSet<QString> paths;
    forEachMapping([&](const Mapping& m) { paths.insert(m.path); });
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
        c.wanted = okStart && okEnd && c.end > c.start && (fields[1] == "r-xp" || fields[1] == "r--p")
            && fields.size() >= 6 && paths.contains(QString::fromLocal8Bit(fields.mid(5).join(' ')));
        candidates.append(c);
    }
    qint64 advised = 0;
    for (const Candidate& c : std::as_const(candidates)) {
        if (!c.wanted || c.copied)
            continue;
        if (::madvise(reinterpret_cast<void*>(c.start), c.end - c.start, MADV_DONTNEED) == 0)
            advised += qint64(c.end - c.start);
    }
    return advised;
}

qint64 MappedCode::dropCode(const QSet<QString>& paths)
{
    qint64 advised = 0;
    forEachMapping([&](const Mapping& m) {
        // Executable and never written: a private copy of a code page cannot exist.
        if (m.permissions != "r-xp" || !paths.contains(m.path) || m.end <= m.start)
            return;
        if (::madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED) == 0)
            advised += qint64(m.end - m.start);
    });
    return advised;
}

} // namespace kestrum
