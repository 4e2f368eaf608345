/*
 * Answers each image with an empty list without looking at it.
 */
#include "UnavailableImageClassifier.h"

namespace kestrum {

QList<ImageClassification> UnavailableImageClassifier::classify(const QImage&) const
{
    return {};
}

} // namespace kestrum
