/*
 * Keeps one window for the prompt on show and swaps a new view into it on each show(). The view
 * asks to be closed or to open its photo by signal, and the manager acts on the first and passes
 * on the second.
 */
#include "QuickLookManager.h"

#include "QuickLookView.h"
#include "ui/windows/SecondaryWindow.h"
#include "ui/windows/WindowOrdering.h"

#include <QTimer>

namespace kestrum {

QuickLookManager::QuickLookManager(QuickLookServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

QuickLookManager::~QuickLookManager()
{
    // The QPointer turns null once the window has deleted itself after closing, so this only
    // destroys a window that still exists.
    delete m_window;
}

QWidget* QuickLookManager::window() const
{
    return m_window;
}

void QuickLookManager::show(const QUuid& promptId)
{
    if (m_window) {
        m_window->setMinimumSize(minimumSize);
        // expandedTo() takes the larger value for each side: 800 x 600 becomes 920 x 600, while a
        // window already larger keeps its size.
        if (m_window->width() < minimumSize.width() || m_window->height() < minimumSize.height())
            m_window->resize(m_window->size().expandedTo(minimumSize));
    } else {
        SecondaryWindow::Options options;
        options.size = defaultSize;
        options.resizable = true;
        options.minimumSize = minimumSize;
        m_window = new SecondaryWindow(options);
        // Closing ends this window: the next prompt gets a fresh one.
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->centreOnScreen();
    }
    auto* view = new QuickLookView(promptId, m_services);
    m_window->setWindowTitle(view->prompt().title.isEmpty() ? QStringLiteral("Kestrum") : view->prompt().title);
    connect(view, &QuickLookView::dismissRequested, this, [this] {
        // Closed after the current event: the view may still be on the stack.
        QTimer::singleShot(0, this, [this] { close(); });
    });
    connect(view, &QuickLookView::openPhotoRequested, this, &QuickLookManager::openPhotoRequested);
    m_view = view;
    m_window->setContent(view);
    WindowOrdering::bringAllForward(m_window);
}

void QuickLookManager::close()
{
    if (m_window)
        m_window->close();
}

} // namespace kestrum
