#pragma once

namespace kestrum {

// The window commands the shell's menu, hot keys and session service call.
// The secondary windows and the library host implement them.
class WindowActions {
public:
    virtual ~WindowActions();

    virtual void showSettings() = 0;
    virtual void toggleLibrary() = 0;
    virtual void showLibrary() = 0;
    // Hides the library window when it is visible and not minimised.
    virtual void hideLibrary() = 0;
    virtual void showStatistics() = 0;
    virtual void showBackupManagement() = 0;
    virtual void showAbout() = 0;
    virtual void showAllTags() = 0;
};

} // namespace kestrum
