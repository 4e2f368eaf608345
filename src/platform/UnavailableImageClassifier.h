#pragma once

#include "ImageClassifier.h"

namespace kestrum {

// The classifier of a system without an image-classification model: no
// packaged model exists for this platform, so every image gets no label, and
// screenshots take their category from their text instead.
class UnavailableImageClassifier : public ImageClassifier {
public:
    QList<ImageClassification> classify(const QImage& image) const override;
};

} // namespace kestrum
