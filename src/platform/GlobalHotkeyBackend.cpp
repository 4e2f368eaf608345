#include "GlobalHotkeyBackend.h"

namespace kestrum {

GlobalHotkeyBackend::~GlobalHotkeyBackend() = default;

} // namespace kestrum
