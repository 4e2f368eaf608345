/*
 * Turns a close request into a hide and gets the window's image memory ready once. From full
 * screen the hide takes two steps: closeEvent() sets a flag and asks to leave that state, and
 * changeEvent() hides the window when the change has arrived. showEvent() prepares the store at
 * the first show unless prepareStore() was called earlier.
 */
#include "LibraryWindow.h"

#include "BackingStoreWarmup.h"

#include <QCloseEvent>
#include <QStyle>
#include <QStyleFactory>

namespace kestrum {

LibraryWindow::LibraryWindow(QWidget* content)
    : QMainWindow(nullptr)
{
    setWindowTitle(QStringLiteral("Kestrum"));
    setMinimumSize(900, 620);
    resize(1050, 720);
    // The library is designed for the light look only.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        setPalette(fusion->standardPalette());
        // A style from the factory belongs to the caller, and the palette was copied out of it.
        delete fusion;
    }
    setAutoFillBackground(true);
    setCentralWidget(content ? content : new QWidget(this));
}

void LibraryWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (isFullScreen()) {
        // Hiding a full-screen window would leave its empty space behind.
        m_hideOnExitFullScreen = true;
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        return;
    }
    hide();
}

void LibraryWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_hideOnExitFullScreen && !isFullScreen()) {
        m_hideOnExitFullScreen = false;
        hide();
    }
}

void LibraryWindow::prepareStore()
{
    if (m_storePrepared)
        return;
    m_storePrepared = true;
    // Asking for the id makes Qt create the native window now, before the warm-up starts on it.
    winId();
    BackingStoreWarmup::start(this);
}

void LibraryWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_wasShown) {
        m_wasShown = true;
        prepareStore();
        emit firstShown();
    }
}

} // namespace kestrum
