#pragma once

namespace kestrum {

// The modal explanation shown when selected text cannot be read on this
// display, with its three buttons.
class AccessibilityAlert {
public:
    enum class Choice { openSettings, checkAgain, cancel };

    AccessibilityAlert() = delete;

    // `installedBuild` picks the ordinary message over the development one.
    static Choice run(bool installedBuild);
};

} // namespace kestrum
