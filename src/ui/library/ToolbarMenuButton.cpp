/*
 * Keeps the fixed size of a menu control in step with its title. setTitle measures the text,
 * clamps the width and resizes only when the result differs from the width in use. The widget is
 * larger than the control by the shadow margin on every side, which the constructor, setTitle and
 * sizeHint each add.
 */
#include "ToolbarMenuButton.h"

#include "PlainText.h"
#include "SymbolView.h"
#include "ToolbarStyle.h"
#include "ui/theme/FloatingControlPainter.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace kestrum {

ToolbarMenuButton::ToolbarMenuButton(const QString& symbol, int controlWidth, QWidget* parent)
    : MenuControlButton(symbol, parent)
    , m_baseWidth(controlWidth)
    , m_controlWidth(controlWidth)
{
    const int m = FloatingControlPainter::kShadowMargin;
    setFixedSize(controlWidth + 2 * m, controlHeight + 2 * m);
}

void ToolbarMenuButton::setTitle(const QString& title)
{
    if (title == labelText())
        return;
    setLabel(labelSymbol(), title);
    // With a base of 120, a title needing 90 gives 120, one needing 150 gives 150, and one needing
    // 200 gives 180. Multiplying before dividing keeps the half: 121 allows 181.
    const int width = std::clamp(neededWidth(title), m_baseWidth, m_baseWidth * 3 / 2);
    if (width != m_controlWidth) {
        m_controlWidth = width;
        const int m = FloatingControlPainter::kShadowMargin;
        setFixedSize(width + 2 * m, controlHeight + 2 * m);
    }
}

int ToolbarMenuButton::neededWidth(const QString& title)
{
    // As MenuControl paints it: padding, symbol, spacing, title, room of 6,
    // chevron, padding.
    const qreal text = QFontMetricsF(ToolbarStyle::titleFont()).horizontalAdvance(title);
    // Rounded up, plus one spare pixel, so that a fraction lost in rounding does not cut the
    // title.
    return int(std::ceil(2 * ToolbarStyle::horizontalPadding + SymbolView::symbolSide(16) + ToolbarStyle::spacing
                         + text + 6 + SymbolView::symbolSide(11)))
           + 1;
}

void ToolbarMenuButton::setHelpText(const QString& text)
{
    setToolTip(PlainText::toolTip(text));
}

QSize ToolbarMenuButton::sizeHint() const
{
    const int m = FloatingControlPainter::kShadowMargin;
    return QSize(m_controlWidth + 2 * m, controlHeight + 2 * m);
}

} // namespace kestrum
