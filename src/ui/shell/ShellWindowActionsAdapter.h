#pragma once

#include "ui/shell/WindowActions.h"

namespace kestrum {

class ShellWindowActions;

// The tray menu and the hot keys open the windows through the window host.
class ShellWindowActionsAdapter : public WindowActions {
public:
    explicit ShellWindowActionsAdapter(ShellWindowActions& actions);

    void showSettings() override;
    void toggleLibrary() override;
    void showLibrary() override;
    void hideLibrary() override;
    void showStatistics() override;
    void showBackupManagement() override;
    void showAbout() override;
    void showAllTags() override;

private:
    ShellWindowActions& m_actions;
};

} // namespace kestrum
