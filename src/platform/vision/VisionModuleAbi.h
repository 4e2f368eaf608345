#pragma once

namespace kestrum {

// Raised when the module's entry points or the interfaces they return change,
// so that a module left over from another build is refused, not called.
inline constexpr int kVisionModuleAbi = 3;

inline constexpr const char* kVisionModuleFileName = "libkestrum-vision.so";

} // namespace kestrum
