#pragma once

#include "FileRevision.h"

#include <QImage>
#include <QString>
#include <optional>

namespace kestrum {

class FileStorageManager;

// What a prompt card shows of its prompt's files: the whole text and the
// picture, each with the revision of the file it came from, so the card can
// tell when a file was rewritten and load again.
struct PromptCardContent {
    std::optional<QString> text;
    std::optional<QImage> image;
    FileRevision textRevision;
    FileRevision imageRevision;

    // Reads both through the file store (its caches, its confinement to the
    // data folder). Absent paths and failed reads give nothing. Runs on any
    // thread; the revisions are taken before the reads, so a file replaced
    // during the read shows as changed at the next check.
    static PromptCardContent load(FileStorageManager& files, const std::optional<QString>& textPath,
                                  const std::optional<QString>& imagePath);
};

} // namespace kestrum
