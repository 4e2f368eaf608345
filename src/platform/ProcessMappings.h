#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace kestrum {

// One of the process's mappings, as /proc/self/maps lists it.
struct ProcessMapping {
    quintptr start = 0;
    quintptr end = 0;
    QByteArray permissions;
    // A file's path, a name such as "[heap]", or empty for anonymous memory.
    QString path;
};

// Calls `visit` for each mapping the process has now, in address order.
void forEachProcessMapping(const std::function<void(const ProcessMapping&)>& visit);

} // namespace kestrum
