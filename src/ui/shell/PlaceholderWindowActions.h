#pragma once

#include "ui/shell/PlaceholderWindow.h"
#include "ui/shell/WindowActions.h"

#include <QPointer>

namespace kestrum {

// Until the real windows are hosted, every window command shows (or hides)
// the one placeholder window.
class PlaceholderWindowActions : public WindowActions {
public:
    PlaceholderWindowActions();
    ~PlaceholderWindowActions() override;

    void showSettings() override { showLibrary(); }
    void toggleLibrary() override;
    void showLibrary() override;
    void hideLibrary() override;
    void showStatistics() override { showLibrary(); }
    void showBackupManagement() override { showLibrary(); }
    void showAbout() override { showLibrary(); }
    void showAllTags() override { showLibrary(); }

    PlaceholderWindow* window() const { return m_window; }

private:
    QPointer<PlaceholderWindow> m_window;
};

} // namespace kestrum
