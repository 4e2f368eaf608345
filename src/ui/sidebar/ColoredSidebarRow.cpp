/*
 * Keeps a row's colour as a hex string, where an empty string means no colour, and keeps it in
 * step with the colour popover. A pick or a reset changes the string, asks for a repaint and only
 * then emits the row's signal, so a listener that reads currentHex() gets the new value.
 */
#include "ColoredSidebarRow.h"

#include "core/l10n/HexColor.h"
#include "core/l10n/KestrumTheme.h"

namespace kestrum {

ColoredSidebarRow::ColoredSidebarRow(const QString& name, const QString& colorHex, AppLanguage language,
                                     QWidget* parent)
    : SidebarEntryRow(name, language, parent)
    , m_hex(colorHex)
{
}

void ColoredSidebarRow::setColorHex(const QString& hex)
{
    if (hex != m_hex) {
        m_hex = hex;
        update();
    }
}

QColor ColoredSidebarRow::chosenColor() const
{
    // A text that cannot be read as a colour falls back to the accent colour.
    return colorFromHex(m_hex).value_or(KestrumTheme::accent());
}

QColor ColoredSidebarRow::dotColor() const
{
    if (m_hex.isEmpty()) {
        QColor c = KestrumTheme::primary(palette());
        c.setAlphaF(0.25);
        return c;
    }
    return chosenColor();
}

void ColoredSidebarRow::openColorPopover()
{
    // An earlier popover is closed before its pointer is replaced. The QPointer turns null by
    // itself if the popover is destroyed.
    if (m_popover)
        m_popover->close();
    m_popover = new SidebarColorPopover(popoverKind(), m_hex, popoverTexts(), this);
    connect(m_popover, &SidebarColorPopover::colorChanged, this, [this](const QString& hex) {
        m_hex = hex;
        update();
        emit colorChanged(hex);
    });
    connect(m_popover, &SidebarColorPopover::colorReset, this, [this] {
        m_hex.clear();
        update();
        emit colorReset();
    });
    m_popover->popup(this);
}

} // namespace kestrum
