/*
 * Maps the library commands onto one parentless window, held through a QPointer that turns null if
 * the window is destroyed elsewhere, which is why showing, hiding and toggling test it first.
 */
#include "ui/shell/PlaceholderWindowActions.h"

#include "ui/shell/PlaceholderWindow.h"

namespace kestrum {

PlaceholderWindowActions::PlaceholderWindowActions()
    : m_window(new PlaceholderWindow)
{
}

PlaceholderWindowActions::~PlaceholderWindowActions()
{
    delete m_window.data();
}

void PlaceholderWindowActions::toggleLibrary()
{
    // An open window that is behind another one is brought forward, not hidden.
    if (m_window && m_window->isVisible() && !m_window->isMinimized() && m_window->isActiveWindow())
        hideLibrary();
    else
        showLibrary();
}

void PlaceholderWindowActions::showLibrary()
{
    if (!m_window)
        return;
    // show() would leave a minimised window minimised.
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PlaceholderWindowActions::hideLibrary()
{
    if (m_window && m_window->isVisible() && !m_window->isMinimized())
        m_window->hide();
}

} // namespace kestrum
