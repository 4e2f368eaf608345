/*
 * Keeps the interface's only non-pure virtual, its destructor, out of line.
 */
#include "LanguageRecognizer.h"

namespace kestrum {
LanguageRecognizer::~LanguageRecognizer() = default;
}
