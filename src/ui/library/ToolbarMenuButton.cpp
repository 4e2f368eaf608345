#include "ToolbarMenuButton.h"

#include "PlainText.h"
#include "ui/theme/FloatingControlPainter.h"

namespace kestrum {

ToolbarMenuButton::ToolbarMenuButton(const QString& symbol, int controlWidth, QWidget* parent)
    : MenuControlButton(symbol, parent)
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
