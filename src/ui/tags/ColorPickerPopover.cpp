/*
 * Supplies the popup window, colour state, separator and painted surface that concrete colour
 * popovers build on.
 */
#include "ColorPickerPopover.h"

#include "PopoverPainter.h"
#include "core/l10n/KestrumTheme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kestrum {

// Leaves m_controls null: a subclass must create the controls before the swatch, hue or field
// accessors are used. The state is synced here because the controls read it as they are
// constructed.
ColorPickerPopover::ColorPickerPopover(const QString& currentHex, int width, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_state(currentHex)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(width);
    m_state.syncFromHex(currentHex, KestrumTheme::accent());
}

QFrame* ColorPickerPopover::addSeparator(QVBoxLayout* column)
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette faint = line->palette();
    QColor c = palette().color(QPalette::WindowText);
    c.setAlphaF(0.15f);
    faint.setColor(QPalette::WindowText, c);
    line->setPalette(faint);
    column->addWidget(line);
    return line;
}

void ColorPickerPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PopoverPainter::paint(painter, rect(), palette());
}

} // namespace kestrum
