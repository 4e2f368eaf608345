#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

// What a screenshot shows, judged from its recognised text. Stored by its raw
// value, which is the case name.
enum class ScreenshotSceneKind { media, web, chat, comments, code, document, image, other };

// All kinds in declaration order.
const QList<ScreenshotSceneKind>& allScreenshotSceneKinds();
QString rawValue(ScreenshotSceneKind kind);
// Exactly one of the eight raw values; anything else has no kind.
std::optional<ScreenshotSceneKind> screenshotSceneKindFromRaw(const QString& raw);

} // namespace kestrum
