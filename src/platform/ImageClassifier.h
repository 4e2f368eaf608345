#pragma once

#include "ImageClassification.h"

#include <QImage>
#include <QList>

namespace kestrum {

// Names what an image shows. Safe to call from any thread.
class ImageClassifier {
public:
    virtual ~ImageClassifier();
    // Labels in the classifier's own order; empty when it has nothing to say.
    virtual QList<ImageClassification> classify(const QImage& image) const = 0;
};

} // namespace kestrum
