/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "SelectionReader.h"

namespace kestrum {

SelectionReader::~SelectionReader() = default;

} // namespace kestrum
