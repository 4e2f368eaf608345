#pragma once

#include "platform/ImageClassifier.h"

namespace kestrum {

// Gives the same labels, in the same order, for every image.
class FakeImageClassifier : public ImageClassifier {
public:
    explicit FakeImageClassifier(QList<ImageClassification> labels = {}) : m_labels(std::move(labels)) {}
    QList<ImageClassification> classify(const QImage& image) const override;

private:
    QList<ImageClassification> m_labels;
};

} // namespace kestrum
