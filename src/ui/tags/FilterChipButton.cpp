#include "FilterChipButton.h"

#include "ui/library/PlainText.h"
#include "ui/library/SymbolView.h"
#include "ui/library/ToolbarStyle.h"
#include "ui/theme/FloatingControlPainter.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

namespace kestrum {
namespace {

constexpr int kHeight = 36;

} // namespace

FilterChipButton::FilterChipButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &FilterChipButton::open);
}

void FilterChipButton::setChip(const QString& symbol, const QString& text)
{
    m_symbol = symbol;
    m_text = text;
    setAccessibleName(text);
    update();
}

QSize FilterChipButton::sizeHint() const
{
    const int m = FloatingControlPainter::kShadowMargin;
    const QFontMetricsF metrics(ToolbarStyle::titleFont());
    const qreal content = 2 * ToolbarStyle::horizontalPadding + SymbolView::symbolSide(16) + ToolbarStyle::spacing
        + metrics.horizontalAdvance(m_text) + ToolbarStyle::spacing + SymbolView::symbolSide(11);
    return QSize(int(content) + 2 * m, kHeight + 2 * m);
}

QSize FilterChipButton::minimumSizeHint() const
{
    const int m = FloatingControlPainter::kShadowMargin;
    return QSize(90 + 2 * m, kHeight + 2 * m);
}

QMenu* FilterChipButton::buildMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    if (!m_provider)
        return menu;
    for (const Entry& entry : m_provider()) {
        QAction* action = menu->addAction(PlainText::menuEntry(entry.text));
        action->setCheckable(true);
        action->setChecked(entry.checked);
        const std::function<void()> choose = entry.choose;
        connect(action, &QAction::triggered, menu, [choose] {
            if (choose)
                choose();
        });
        if (entry.separatorAfter)
            menu->addSeparator();
    }
    return menu;
}

void FilterChipButton::open()
{
    QMenu* menu = buildMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int m = FloatingControlPainter::kShadowMargin;
    menu->popup(mapToGlobal(QPoint(m, height() - m + 4)));
}

void FilterChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int m = FloatingControlPainter::kShadowMargin;
    const QRectF control = QRectF(rect()).adjusted(m + 0.5, m + 0.5, -m - 0.5, -m - 0.5);
    FloatingControlPainter::paint(painter, control, 16, palette());
    if (isDown())
        painter.fillPath(ToolbarStyle::controlShape(control), ToolbarStyle::pressedWash(palette()));

    const qreal left = control.left() + ToolbarStyle::horizontalPadding;
    const qreal right = control.right() - ToolbarStyle::horizontalPadding;
    const int symbol = SymbolView::symbolSide(16);
    const int chevron = SymbolView::symbolSide(11);
    const qreal cy = control.center().y();
    SymbolIcon::paint(painter, QRectF(left, cy - symbol / 2.0, symbol, symbol), m_symbol,
                      ToolbarStyle::symbolColor(palette()));
    SymbolIcon::paint(painter, QRectF(right - chevron, cy - chevron / 2.0, chevron, chevron),
                      QStringLiteral("chevron.down"), ToolbarStyle::controlTextGrey());
    const QFont font = ToolbarStyle::titleFont();
    const QFontMetricsF metrics(font);
    const qreal textLeft = left + symbol + ToolbarStyle::spacing;
    const qreal textRight = right - chevron - 6;
    painter.setFont(font);
    painter.setPen(ToolbarStyle::controlTextGrey());
    painter.drawText(QPointF(textLeft, cy + (metrics.ascent() - metrics.descent()) / 2.0),
                     metrics.elidedText(m_text, Qt::ElideRight, qMax<qreal>(0, textRight - textLeft)));
}

} // namespace kestrum
