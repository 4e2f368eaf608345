/*
 * Defines the virtual destructor once, giving the abstract classifier's vtable one home.
 */
#include "ImageClassifier.h"

namespace kestrum {

ImageClassifier::~ImageClassifier() = default;

} // namespace kestrum
