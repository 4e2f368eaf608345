#pragma once

#include <QDateTime>
#include <QString>

namespace kestrum {

// One archive of the backup folder.
struct BackupInfo {
    // The file name with its extension; the identity of a row.
    QString id;
    QString path;
    // Last modification; invalid when it cannot be read (sorts last).
    QDateTime date;
    qint64 byteCount = 0;

    bool operator==(const BackupInfo&) const = default;
};

} // namespace kestrum
