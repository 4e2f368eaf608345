#include "FilterChipButton.h"

#include "ui/library/MenuControl.h"
#include "ui/library/SymbolView.h"
#include "ui/library/ToolbarStyle.h"
#include "ui/theme/FloatingControlPainter.h"

#include <QFontMetricsF>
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
    return MenuControl::buildMenu(m_provider ? m_provider() : QList<Entry>{}, parent);
}

void FilterChipButton::open()
{
    MenuControl::popupBelow(buildMenu(this), this);
}

void FilterChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    MenuControl::paint(painter, rect(), palette(), isDown(), m_symbol, m_text);
}

} // namespace kestrum
