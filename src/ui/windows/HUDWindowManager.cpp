#include "HUDWindowManager.h"

#include "platform/HeapHeadroom.h"
#include "ui/windows/LibraryWindow.h"
#include "ui/windows/WindowOrdering.h"

#include <QGuiApplication>
#include <QScreen>

namespace kestrum {

namespace {

HUDWindowManager* liveInstance = nullptr;

// What the main thread's heap grows by while the window is first built and
// shown: 3.4 MB at 100,000 prompts.
constexpr std::size_t firstBuildHeadroom = 8 * 1024 * 1024;

} // namespace

HUDWindowManager::HUDWindowManager(QObject* parent)
    : QObject(parent)
{
    WindowOrdering::installObservers();
    liveInstance = this;
}

HUDWindowManager::~HUDWindowManager()
{
    if (liveInstance == this)
        liveInstance = nullptr;
    delete m_window.data();
}

HUDWindowManager* HUDWindowManager::shared()
{
    return liveInstance;
}

LibraryWindow* HUDWindowManager::hudWindow() const
{
    return m_window.data();
}

void HUDWindowManager::showHUD(const ContentFactory& makeContent)
{
    if (m_window) {
        if (m_window->isMinimized())
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        if (!m_window->isVisible())
            m_window->show();
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;

    HeapHeadroom::reserve(firstBuildHeadroom);
    auto* window = new LibraryWindow;
    connect(window, &LibraryWindow::firstShown, this, &HUDWindowManager::firstShown);
    const QRect area = screen->availableGeometry();
    window->setGeometry(QRect(area.center().x() - 525, area.center().y() - 360, 1050, 720));
    // The window's image memory first: the content's build is the time its
    // workers have before the first paint.
    window->prepareStore();
    const ContentFactory& factory = makeContent ? makeContent : m_contentFactory;
    if (QWidget* content = factory ? factory() : nullptr)
        window->setCentralWidget(content);
    m_window = window;
    window->show();
}

void HUDWindowManager::hideHUD()
{
    if (m_window && m_window->isVisible() && !m_window->isMinimized())
        m_window->hide();
}

} // namespace kestrum
