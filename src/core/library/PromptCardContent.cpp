/*
 * Loads picture and text independently of each other, so a missing path or failed read of one does
 * not hold back the other; an absent path leaves its revision default-constructed.
 */
#include "PromptCardContent.h"

#include "core/store/FileStorageManager.h"

namespace kestrum {

PromptCardContent PromptCardContent::load(FileStorageManager& files, const std::optional<QString>& textPath,
                                          const std::optional<QString>& imagePath)
{
    PromptCardContent content;
    if (imagePath) {
        content.imageRevision = FileRevision::of(*imagePath);
        content.image = files.loadImage(*imagePath);
    }
    if (textPath) {
        content.textRevision = FileRevision::of(*textPath);
        content.text = files.loadText(*textPath);
    }
    return content;
}

} // namespace kestrum
