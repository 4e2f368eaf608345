#pragma once

#include "BackupDocument.h"

#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kestrum {

// A backup read, checked and laid out for a restore: the decoded document
// and, in a private folder inside the data folder (so moving a file into
// place is a rename), every prompt file the restored library will have,
// under its final name. Removing the object removes that folder.
struct StagedRestore {
    BackupDocument document;
    std::unique_ptr<QTemporaryDir> folder;
    // Names of the files in `folder` ("<UUID>.txt", "<UUID>.jpg", "<UUID>_v<N>.txt").
    QSet<QString> files;
};

} // namespace kestrum
