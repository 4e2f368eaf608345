/*
 * Holds one viewer view in a dark top-level window and lets it go only with its consent. Replacing
 * the view and closing the window both ask disappear() first, and a refusal leaves everything as
 * it was.
 */
#include "PhotoViewerWindow.h"

#include "PhotoViewerView.h"
#include "core/l10n/KestrumTheme.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace kestrum {

PhotoViewerWindow::PhotoViewerWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(defaultSize);
    setMinimumSize(minimumWindowSize);
    QPalette dark = palette();
    const QColor background(28, 28, 30);
    dark.setColor(QPalette::Window, background);
    dark.setColor(QPalette::Base, QColor(36, 36, 38));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 245));
    dark.setColor(QPalette::Text, QColor(235, 235, 245));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 245));
    dark.setColor(QPalette::Button, QColor(58, 58, 60));
    dark.setColor(QPalette::ToolTipBase, QColor(44, 44, 46));
    dark.setColor(QPalette::ToolTipText, QColor(235, 235, 245));
    setPalette(dark);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

bool PhotoViewerWindow::setView(PhotoViewerView* view)
{
    if (m_view) {
        if (!m_view->disappear()) {
            // The window owns the new view from the call on, even when it refuses it, so the
            // caller must not use it after a false result.
            delete view;
            return false;
        }
        // Hidden now but deleted from the event loop, so any of its code still running can finish.
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = view;
    layout()->addWidget(view);
    view->show();
    view->setFocus();
    return true;
}

void PhotoViewerWindow::centreOnScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // In a free area of 1920 × 1040 at the origin, a 1000 × 720 window lands at (460, 160).
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void PhotoViewerWindow::closeEvent(QCloseEvent* event)
{
    if (m_view && !m_view->disappear()) {
        // An ignored close also keeps WA_DeleteOnClose from deleting the window.
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace kestrum
