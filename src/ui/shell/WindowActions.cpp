/*
 * Gives the window command interface its one out-of-line definition, the destructor.
 */
#include "ui/shell/WindowActions.h"

namespace kestrum {

WindowActions::~WindowActions() = default;

} // namespace kestrum
