/*
 * Translates the shell's window commands into calls on the window host, whose functions are partly
 * named differently, such as openBackups for showBackupManagement. It adds no checks or state of
 * its own, and the host must outlive it.
 */
#include "ShellWindowActionsAdapter.h"

#include "ui/windows/ShellWindowActions.h"

namespace kestrum {

ShellWindowActionsAdapter::ShellWindowActionsAdapter(ShellWindowActions& actions)
    : m_actions(actions)
{
}

void ShellWindowActionsAdapter::showSettings() { m_actions.openSettings(); }
void ShellWindowActionsAdapter::toggleLibrary() { m_actions.toggleLibrary(); }
void ShellWindowActionsAdapter::showLibrary() { m_actions.showLibrary(); }
void ShellWindowActionsAdapter::hideLibrary() { m_actions.hideLibrary(); }
void ShellWindowActionsAdapter::showStatistics() { m_actions.openStatistics(); }
void ShellWindowActionsAdapter::showBackupManagement() { m_actions.openBackups(); }
void ShellWindowActionsAdapter::showAbout() { m_actions.openAbout(); }
void ShellWindowActionsAdapter::showAllTags() { m_actions.openTags(); }

} // namespace kestrum
