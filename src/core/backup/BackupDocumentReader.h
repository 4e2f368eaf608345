#pragma once

#include "BackupDocument.h"
#include "JsonPullReader.h"
#include "platform/ZipEngine.h"

#include <functional>
#include <optional>
#include <variant>

class QIODevice;

namespace kestrum {

// data.json read as a stream: the items one at a time, so a library of any
// size is checked and restored with the memory of one item. The rules are
// BackupDocumentCodec's; besides, a known key given twice in one object
// makes the document unreadable.
class BackupDocumentReader {
public:
    // Everything of the document but its items.
    struct Head {
        qint64 backupVersion = 0;
        QDateTime createdAt;
        QMap<QString, QString> categoryColors;
        bool hasCategoryColors = false;
        qint64 itemCount = 0;
    };
    // Called with each item as soon as it is read; an error stops the read
    // and is its result.
    using ItemSink = std::function<std::optional<BackupError>(BackupItemPayload& item)>;

    BackupDocumentReader() = delete;

    // Reads the whole document from the device. invalidArchive when it does
    // not decode (whatever was handed to `sink` before), unsupportedVersion
    // when it decodes with a version other than 1.
    static std::variant<Head, BackupError> read(QIODevice& in, const ItemSink& sink,
                                                JsonPullReader::Limits limits = {});
};

} // namespace kestrum
