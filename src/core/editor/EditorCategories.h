#pragma once

#include "core/capture/ScreenshotAnnotation.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace kestrum {

// The category choices of the editor sheet: the suggestion for a
// screenshot, the chosen keys (the first is the main category) and the names
// typed in by hand.
class EditorCategories {
public:
    // The category a scene kind suggests.
    static QString sceneCategory(ScreenshotSceneKind kind);

    // The annotation's category, its scene's, then the category of the
    // recognised text (`categorize` gets the folded text and answers
    // keyword, else semantic, else nothing, which gives "general");
    // duplicates dropped, first kept.
    static QStringList suggestions(const std::optional<ScreenshotAnnotation>& annotation,
                                   const std::optional<QString>& ocrText,
                                   const std::function<std::optional<QString>(const QString&)>& categorize);

    // Removes the key when chosen, else puts it in front.
    static void toggle(QStringList& selected, const QString& key);
    // Adds the trimmed name unless one equal to it ignoring case is there.
    // False (and nothing changes) for a blank name.
    static bool addCustom(QStringList& custom, const QString& name);
    // Removes every entry equal to the name ignoring case.
    static void removeCustom(QStringList& custom, const QString& name);
};

} // namespace kestrum
