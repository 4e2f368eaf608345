/*
 * Turns a list of entries into a checkable QMenu, opens such a menu under a control, and paints
 * the closed control. The three functions keep no state between calls. Popup position and painting
 * both allow for the same shadow margin, so the menu lines up with the visible surface and not
 * with the widget's edge.
 */
#include "MenuControl.h"

#include "PlainText.h"
#include "SymbolView.h"
#include "ToolbarStyle.h"
#include "ui/theme/FloatingControlPainter.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

namespace kestrum::MenuControl {

QMenu* buildMenu(const QList<Entry>& entries, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const Entry& entry : entries) {
        QAction* action = menu->addAction(PlainText::menuEntry(entry.text));
        action->setCheckable(true);
        action->setChecked(entry.checked);
        // The action gets its own copy, since the list may be gone by the time the user picks
        // something. An entry without a callback is still shown and does nothing.
        const std::function<void()> choose = entry.choose;
        QObject::connect(action, &QAction::triggered, menu, [choose] {
            if (choose)
                choose();
        });
        if (entry.separatorAfter)
            menu->addSeparator();
    }
    return menu;
}

void popupBelow(QMenu* menu, QWidget* control)
{
    // The menu deletes itself once closed, so it must be on the heap, and callers must not keep
    // the pointer after this.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int m = FloatingControlPainter::kShadowMargin;
    // height - m is the surface's lower edge and 4 the gap below it: height 48 with a margin of 6
    // gives y = 46.
    menu->popup(control->mapToGlobal(QPoint(m, control->height() - m + 4)));
}

void paint(QPainter& painter, const QRect& widgetRect, const QPalette& palette, bool down, const QString& symbol,
           const QString& title)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int m = FloatingControlPainter::kShadowMargin;
    const QRectF control = QRectF(widgetRect).adjusted(m + 0.5, m + 0.5, -m - 0.5, -m - 0.5);
    FloatingControlPainter::paint(painter, control, 16, palette);
    if (down)
        painter.fillPath(ToolbarStyle::controlShape(control), ToolbarStyle::pressedWash(palette));

    // symbol, title, flexible room of at least 6, chevron
    const qreal left = control.left() + ToolbarStyle::horizontalPadding;
    const qreal right = control.right() - ToolbarStyle::horizontalPadding;
    const int symbolSide = SymbolView::symbolSide(16);
    const int chevron = SymbolView::symbolSide(11);
    const qreal cy = control.center().y();
    SymbolIcon::paint(painter, QRectF(left, cy - symbolSide / 2.0, symbolSide, symbolSide), symbol,
                      ToolbarStyle::symbolColor(palette));
    SymbolIcon::paint(painter, QRectF(right - chevron, cy - chevron / 2.0, chevron, chevron),
                      QStringLiteral("chevron.down"), ToolbarStyle::controlTextGrey());
    const QFont font = ToolbarStyle::titleFont();
    const QFontMetricsF metrics(font);
    const qreal textLeft = left + symbolSide + ToolbarStyle::spacing;
    const qreal textRight = right - chevron - 6;
    painter.setFont(font);
    painter.setPen(ToolbarStyle::controlTextGrey());
    // The baseline is shifted so that ascent plus descent is centred on cy: ascent 12 and descent
    // 4 put it 4 below. qMax keeps the width for eliding from going negative in a very narrow
    // control.
    painter.drawText(QPointF(textLeft, cy + (metrics.ascent() - metrics.descent()) / 2.0),
                     metrics.elidedText(title, Qt::ElideRight, qMax<qreal>(0, textRight - textLeft)));
}

} // namespace kestrum::MenuControl
