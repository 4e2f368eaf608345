#include "ProcessMappings.h"

#include <QFile>
#include <QList>

namespace kestrum {

void forEachProcessMapping(const std::function<void(const ProcessMapping&)>& visit)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    // Read whole: the file's size shows as zero, so atEnd() holds at once.
    // "start-end perms offset dev inode path"; anonymous mappings have no path.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        if (range.size() != 2)
            continue;
        ProcessMapping mapping;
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

} // namespace kestrum
