#pragma once

#include "platform/ZipEngine.h"

namespace kestrum {

// ZipEngine over libzip. Keeps no state; every call opens its own archive,
// so one instance serves any number of threads.
class LibzipEngine : public ZipEngine {
public:
    std::optional<BackupError> pack(const QList<PackItem>& items, const QString& archivePath) const override;
    std::unique_ptr<ZipArchiveReader> open(const QString& archivePath, const Limits& limits,
                                           BackupError* error) const override;
};

} // namespace kestrum
