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
