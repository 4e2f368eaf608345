/*
 * Returns the labels given at construction without looking at the image.
 */
#include "FakeImageClassifier.h"

namespace kestrum {

QList<ImageClassification> FakeImageClassifier::classify(const QImage&) const
{
    return m_labels;
}

} // namespace kestrum
