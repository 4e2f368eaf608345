/*
 * Defines only the destructor; nothing in this base class emits the signal.
 */
#include "TrayHostMonitor.h"

namespace kestrum {

TrayHostMonitor::~TrayHostMonitor() = default;

} // namespace kestrum
