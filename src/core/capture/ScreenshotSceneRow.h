#pragma once

#include <QHashFunctions>
#include <QString>

namespace kestrum {

// One line of detail extracted from a scene; for a comment, the author (or
// "—") and the date line with the comment text.
struct ScreenshotSceneRow {
    QString label;
    QString value;

    friend bool operator==(const ScreenshotSceneRow&, const ScreenshotSceneRow&) = default;
};

inline size_t qHash(const ScreenshotSceneRow& row, size_t seed = 0)
{
    return qHashMulti(seed, row.label, row.value);
}

} // namespace kestrum
