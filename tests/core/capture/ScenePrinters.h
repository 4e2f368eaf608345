/*
 * Gives GoogleTest the text to print for a scene or a scene row when a comparison fails; the
 * overloads stand in kestrum so that argument-dependent lookup finds them.
 */
#pragma once
// Readable GoogleTest output for the scene types.
#include "core/capture/ScreenshotSceneInfo.h"

#include <QJsonDocument>
#include <ostream>

namespace kestrum {

inline void PrintTo(const ScreenshotSceneRow& row, std::ostream* os)
{
    *os << "{\"" << row.label.toStdString() << "\", \"" << row.value.toStdString() << "\"}";
}

inline void PrintTo(const ScreenshotSceneInfo& scene, std::ostream* os)
{
    *os << rawValue(scene.kind).toStdString() << ' '
        << QJsonDocument(scene.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace kestrum
