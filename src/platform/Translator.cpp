/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "Translator.h"

namespace kestrum {
Translator::~Translator() = default;
}
