#pragma once

#include "core/capture/VisionImageAnalysis.h"

#include <QImage>
#include <QList>
#include <QUuid>
#include <functional>
#include <optional>

namespace kestrum {

class Database;
class FileStorageManager;
class ScreenshotAnnotationService;

// A backup keeps no recognised text and no description of a screenshot, so
// after a restore every screenshot prompt without recognised text is read
// again from its restored image, as a capture reads it: its recognised text
// and, for a screenshot prompt, its description. Runs on a worker over a
// connection of its own, one prompt at a time; only the id is held across an
// analysis, and a prompt is written only while it still has no recognised
// text (a prompt deleted or changed meanwhile is left alone).
class RestoredScreenshotAnalysis {
public:
    struct Services {
        // The capture road's analysis of an image; called on the worker.
        std::function<std::optional<VisionImageAnalysis>(const QImage&)> analyze;
        // Makes the description as a capture does; may run on any thread.
        const ScreenshotAnnotationService* annotations = nullptr;
    };

    RestoredScreenshotAnalysis() = delete;

    // Screenshot and text-with-screenshot prompts that have an image and no
    // recognised text, in store order.
    static std::optional<QList<QUuid>> pending(Database& db);
    // Analyses each pending prompt; the ids whose records changed.
    // `cancelled` is asked between prompts.
    static QList<QUuid> run(Database& db, FileStorageManager& files, const Services& services,
                            const std::function<bool()>& cancelled = {});
};

} // namespace kestrum
