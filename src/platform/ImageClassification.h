#pragma once

#include <QString>

namespace kestrum {

// One label an image classifier gives an image, with its confidence in [0, 1].
struct ImageClassification {
    QString identifier;
    float confidence = 0.0f;
};

} // namespace kestrum
