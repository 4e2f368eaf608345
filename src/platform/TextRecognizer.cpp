#include "TextRecognizer.h"

namespace kestrum {

TextRecognizer::~TextRecognizer() = default;

} // namespace kestrum
