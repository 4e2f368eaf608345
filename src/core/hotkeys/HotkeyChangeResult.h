#pragma once

#include "core/hotkeys/HotkeyAction.h"
#include "core/hotkeys/HotkeySpec.h"

#include <optional>

namespace kestrum {

// The outcome of a request to change an action's combination.
struct HotkeyChangeResult {
    enum class Kind {
        // The new combination is in force (`spec`).
        saved,
        // `spec` is already the combination of `conflictingAction`; nothing changed.
        conflict,
        // Nothing changed.
        cancelled,
    };

    Kind kind = Kind::cancelled;
    HotkeySpec spec;
    std::optional<HotkeyAction> conflictingAction;

    static HotkeyChangeResult saved(const HotkeySpec& spec) { return {Kind::saved, spec, std::nullopt}; }
    static HotkeyChangeResult conflict(const HotkeySpec& spec, HotkeyAction other) { return {Kind::conflict, spec, other}; }
    static HotkeyChangeResult cancelled() { return {}; }

    friend bool operator==(const HotkeyChangeResult&, const HotkeyChangeResult&) = default;
};

} // namespace kestrum
