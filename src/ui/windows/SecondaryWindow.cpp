#include "SecondaryWindow.h"

#include "BackingStoreWarmup.h"
#include "core/l10n/L10n.h"
#include "core/settings/AppLanguage.h"
#include "core/settings/UserDefaults.h"
#include "ui/windows/WindowOrdering.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kestrum {

SecondaryWindow::SecondaryWindow(const Options& options, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_titleKey(options.titleKey)
    , m_titleSuffix(options.titleSuffix)
{
    WindowOrdering::installObservers();
    retitle();
    connect(&UserDefaults::shared(), &UserDefaults::changed, this, [this](const QStringList& keys) {
        if (keys.contains(QStringLiteral("appLanguage")))
            retitle();
    });
    if (options.resizable) {
        resize(options.size);
        if (options.minimumSize.isValid())
            setMinimumSize(options.minimumSize);
    } else {
        setFixedSize(options.size);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void SecondaryWindow::retitle()
{
    setWindowTitle(L10n::text(m_titleKey, currentAppLanguage()) + m_titleSuffix);
}

void SecondaryWindow::setContent(QWidget* content)
{
    if (content == m_content)
        return;
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void SecondaryWindow::centreOnScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The client area is centred: the frame is not known before the window
    // is shown.
    const QRect available = screen->availableGeometry();
    QRect area(QPoint(), size());
    area.moveCenter(available.center());
    // A window larger than the screen keeps its top left (and title bar) on it.
    area.moveTopLeft(QPoint(std::max(area.left(), available.left()), std::max(area.top(), available.top())));
    setGeometry(area);
}

void SecondaryWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Its store's pages are touched on a worker while the window manager
    // maps it, not by the first paint here (a page fault apiece).
    if (!std::exchange(m_wasShown, true))
        BackingStoreWarmup::start(this);
}

} // namespace kestrum
