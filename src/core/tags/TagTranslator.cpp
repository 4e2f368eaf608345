/*
 * Defines the virtual destructor through which implementations can be deleted by interface
 * pointer.
 */
#include "TagTranslator.h"

namespace kestrum {
TagTranslator::~TagTranslator() = default;
}
