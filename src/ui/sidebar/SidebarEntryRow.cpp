/*
 * Paints a sidebar row and turns mouse input on it into signals and popovers. Layout runs inwards
 * from the right edge: the count text sets the badge width, the badge places the colour dot, and
 * the space left over goes to the subclass through paintContent. The tooltip, the press and the
 * release all test colorDotRect, which repeats the arithmetic of paintEvent, so a change to one
 * needs the same change in the other. The row does not alter its own name or selection on input;
 * it emits a request, and setSelected and setCount bring state back in.
 */
#include "SidebarEntryRow.h"

#include "SidebarNamePopover.h"
#include "SidebarStyle.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace kestrum {

SidebarEntryRow::SidebarEntryRow(const QString& name, AppLanguage language, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_language(language)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

QString SidebarEntryRow::text(const char* key) const
{
    return L10n::text(QString::fromLatin1(key), m_language);
}

QString SidebarEntryRow::countText() const
{
    return SidebarStyle::countText(m_count, m_language);
}

void SidebarEntryRow::setCount(std::optional<qint64> count)
{
    if (count != m_count) {
        m_count = count;
        update();
    }
}

void SidebarEntryRow::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

QRectF SidebarEntryRow::colorDotRect() const
{
    if (!hasColorDot())
        return {};
    // With a width of 200 and a 22-pixel badge, right is 200 - 9 - 22 - 8 = 161, so the hit area
    // spans x 147 to 161, while paintEvent draws the dot from 153 to 161.
    const qreal right = width() - 9 - SidebarStyle::badgeWidth(countText()) - 8;
    // A larger hit area than the 8-pixel dot.
    return QRectF(right - 14, height() / 2.0 - 7, 14, 14);
}

QMenu* SidebarEntryRow::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    connect(menu->addAction(text("open")), &QAction::triggered, this, &SidebarEntryRow::selectRequested);
    connect(menu->addAction(text("rename")), &QAction::triggered, this, &SidebarEntryRow::startRename);
    menu->addSeparator();
    addMenuItems(menu);
    QAction* remove = menu->addAction(L10n::text(deleteKey(), m_language));
    remove->setObjectName(QStringLiteral("delete"));
    connect(remove, &QAction::triggered, this, &SidebarEntryRow::deleteRequested);
    return menu;
}

void SidebarEntryRow::startRename()
{
    // The popover deletes itself on close and the QPointer then turns null, so a second rename
    // never meets a dangling pointer here.
    if (m_rename)
        m_rename->close();
    // Passing false keeps the confirm button enabled on an empty field; submit then just closes
    // without a signal.
    m_rename = new SidebarNamePopover({renameTitle(), QString(), text("cancel"), text("rename")}, renameSeed(), false,
                                      this);
    connect(m_rename, &SidebarNamePopover::submitted, this, &SidebarEntryRow::renameRequested);
    m_rename->popup(this);
}

bool SidebarEntryRow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // A row without a dot has a null rectangle, which contains no point, so it takes the
        // hiding branch.
        if (colorDotRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), dotToolTip().toHtmlEscaped(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void SidebarEntryRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(SidebarStyle::rowFill(m_selected, m_hovered));
    p.drawRoundedRect(rect(), SidebarStyle::rowRadius, SidebarStyle::rowRadius);
    const QRectF badge = SidebarStyle::paintBadge(p, countText(), width() - 9, height() / 2.0, m_selected, palette());
    qreal right = badge.left() - 8;
    if (hasColorDot()) {
        const QRectF dot(right - 8, height() / 2.0 - 4, 8, 8);
        p.setBrush(dotColor());
        QColor ring = KestrumTheme::primary(palette());
        ring.setAlphaF(0.2);
        p.setPen(QPen(ring, 0.5));
        p.drawEllipse(dot);
        p.setPen(Qt::NoPen);
        right = dot.left() - 8;
    }
    // Continuing the example of colorDotRect, the dot starts at 153, right becomes 145 and the
    // content gets x 9 to 145.
    paintContent(p, QRectF(9, 0, right - 9, height()));
}

void SidebarEntryRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedOnDot = colorDotRect().contains(event->position());
    event->accept();
}

void SidebarEntryRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The popover needs both the press and the release on the dot. Sliding onto or off the dot
    // within the row counts as a plain click and selects.
    if (m_pressedOnDot && colorDotRect().contains(event->position()))
        openColorPopover();
    else
        emit selectRequested();
    m_pressedOnDot = false;
}

void SidebarEntryRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SidebarEntryRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void SidebarEntryRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace kestrum
