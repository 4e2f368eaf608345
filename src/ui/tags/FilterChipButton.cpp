/*
 * Gives a menu control the size behaviour of a filter chip, wide by preference but able to shrink.
 */
#include "FilterChipButton.h"

#include "ui/library/SymbolView.h"
#include "ui/library/ToolbarStyle.h"
#include "ui/theme/FloatingControlPainter.h"

#include <QFontMetricsF>

namespace kestrum {
namespace {

constexpr int kHeight = 36;

} // namespace

FilterChipButton::FilterChipButton(QWidget* parent)
    : MenuControlButton(QString(), parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The width adds both paddings, the leading symbol, the text and the smaller trailing symbol, with
// a gap on each side of the text; the shadow margin comes on top.
QSize FilterChipButton::sizeHint() const
{
    const int m = FloatingControlPainter::kShadowMargin;
    const QFontMetricsF metrics(ToolbarStyle::titleFont());
    const qreal content = 2 * ToolbarStyle::horizontalPadding + SymbolView::symbolSide(16) + ToolbarStyle::spacing
        + metrics.horizontalAdvance(labelText()) + ToolbarStyle::spacing + SymbolView::symbolSide(11);
    return QSize(int(content) + 2 * m, kHeight + 2 * m);
}

// Does not depend on the text, so a narrow row can squeeze a long chip below its preferred width.
QSize FilterChipButton::minimumSizeHint() const
{
    const int m = FloatingControlPainter::kShadowMargin;
    return QSize(90 + 2 * m, kHeight + 2 * m);
}

} // namespace kestrum
