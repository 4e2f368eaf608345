#pragma once

#include "BackupDocumentReader.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kestrum {

// A backup read, checked and laid out for a restore: the document's head
// and, in a private folder inside the data folder (so moving a file into
// place is a rename), every prompt file the restored library will have,
// under its final name ("<UUID>.txt", "<UUID>.jpg", "<UUID>_v<N>.txt"),
// beside a copy of data.json that the store's part reads item by item.
// Removing the object removes that folder.
struct StagedRestore {
    BackupDocumentReader::Head head;
    std::unique_ptr<QTemporaryDir> folder;
    QString documentPath;
    JsonPullReader::Limits documentLimits;
};

} // namespace kestrum
