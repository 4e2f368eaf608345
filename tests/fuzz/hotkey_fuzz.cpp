/*
 * Decodes arbitrary bytes as a hotkey and, when they are accepted, requires that writing and
 * reading them again yields the same JSON; rejected input passes.
 */
#include "FuzzSupport.h"

#include "core/hotkeys/HotkeySpec.h"

using namespace kestrum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<HotkeySpec> spec = HotkeySpec::fromJson(bytes);
    if (spec) {
        const std::optional<HotkeySpec> again = HotkeySpec::fromJson(spec->toJson());
        fuzz::require(again.has_value());
        fuzz::require(again->toJson() == spec->toJson());
    }
    return 0;
}
