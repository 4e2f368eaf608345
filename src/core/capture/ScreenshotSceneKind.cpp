/*
 * Maps scene kinds to the strings used in JSON and back. The reverse lookup walks the list of
 * kinds through rawValue, so each string is spelled in one place.
 */
#include "ScreenshotSceneKind.h"

namespace kestrum {

const QList<ScreenshotSceneKind>& allScreenshotSceneKinds()
{
    using K = ScreenshotSceneKind;
    // A kind missing from this list could still be written, but screenshotSceneKindFromRaw would
    // not recognise it when read back.
    static const QList<K> all{K::media, K::web,   K::chat,  K::comments,
                              K::code,  K::document, K::image, K::other};
    return all;
}

QString rawValue(ScreenshotSceneKind kind)
{
    switch (kind) {
    case ScreenshotSceneKind::media: return QStringLiteral("media");
    case ScreenshotSceneKind::web: return QStringLiteral("web");
    case ScreenshotSceneKind::chat: return QStringLiteral("chat");
    case ScreenshotSceneKind::comments: return QStringLiteral("comments");
    case ScreenshotSceneKind::code: return QStringLiteral("code");
    case ScreenshotSceneKind::document: return QStringLiteral("document");
    case ScreenshotSceneKind::image: return QStringLiteral("image");
    case ScreenshotSceneKind::other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

std::optional<ScreenshotSceneKind> screenshotSceneKindFromRaw(const QString& raw)
{
    for (ScreenshotSceneKind kind : allScreenshotSceneKinds()) {
        // The comparison is exact, including case: "Media" finds nothing, and an unknown string is
        // not turned into other.
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

} // namespace kestrum
