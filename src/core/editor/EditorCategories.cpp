/*
 * Works out which categories the editor offers for a screenshot and edits the lists of chosen and
 * hand-typed ones. The functions keep no state: the caller owns the lists, and the editing
 * functions change them in place. Chosen keys are compared exactly, custom names ignoring case.
 */
#include "EditorCategories.h"

#include "core/text/TextFolding.h"

namespace kestrum {

QString EditorCategories::sceneCategory(ScreenshotSceneKind kind)
{
    switch (kind) {
    case ScreenshotSceneKind::media: return QStringLiteral("video");
    case ScreenshotSceneKind::web: return QStringLiteral("web");
    case ScreenshotSceneKind::chat: return QStringLiteral("general");
    case ScreenshotSceneKind::comments: return QStringLiteral("web");
    case ScreenshotSceneKind::code: return QStringLiteral("code");
    case ScreenshotSceneKind::document: return QStringLiteral("writing");
    case ScreenshotSceneKind::image:
    case ScreenshotSceneKind::other: break;
    }
    // Reached by the image and other kinds, which break out of the switch.
    return QStringLiteral("image_video");
}

// With the annotation's category "code", a web scene and text categorised as "code", the result is
// "code", "web". Without a `categorize` function, non-empty text counts as "general".
QStringList EditorCategories::suggestions(const std::optional<ScreenshotAnnotation>& annotation,
                                          const std::optional<QString>& ocrText,
                                          const std::function<std::optional<QString>(const QString&)>& categorize)
{
    QStringList keys;
    if (annotation) {
        keys.append(annotation->categoryKey);
        if (annotation->scene)
            keys.append(sceneCategory(annotation->scene->kind));
    }
    if (ocrText && !ocrText->isEmpty()) {
        std::optional<QString> key = categorize ? categorize(TextFolding::fold(*ocrText)) : std::nullopt;
        keys.append(key.value_or(QStringLiteral("general")));
    }
    keys.removeDuplicates();
    return keys;
}

// The front is the main category, so toggling "web" on ["code"] makes "web" the main one, and
// toggling it again gives that place back to "code".
void EditorCategories::toggle(QStringList& selected, const QString& key)
{
    const qsizetype at = selected.indexOf(key);
    if (at >= 0)
        selected.removeAt(at);
    else
        selected.prepend(key);
}

bool EditorCategories::addCustom(QStringList& custom, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    // A name already there counts as success and keeps its existing spelling.
    for (const QString& existing : custom)
        if (existing.compare(trimmed, Qt::CaseInsensitive) == 0)
            return true;
    custom.append(trimmed);
    return true;
}

void EditorCategories::removeCustom(QStringList& custom, const QString& name)
{
    custom.removeIf([&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace kestrum
