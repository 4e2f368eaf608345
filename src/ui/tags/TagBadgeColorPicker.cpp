/*
 * Builds the colour popover as one column: the tag's name, the picking controls and, if there is a
 * colour to clear, Reset. The controls and Reset work on the same m_state and both report through
 * applied.
 */
#include "TagBadgeColorPicker.h"

#include "ColorPickerControls.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrum {

TagBadgeColorPicker::TagBadgeColorPicker(const QString& tagName, const QString& currentHex, AppLanguage language,
                                         QWidget* parent)
    : ColorPickerPopover(currentHex, 240, parent)
{

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto* title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(systemFont(13, QFont::DemiBold));
    // 212 pixels is the popover's width of 240 less the two side margins of 14. The font is set
    // before this, because the label's metrics depend on it.
    title->setText(title->fontMetrics().elidedText(tagName, Qt::ElideRight, 240 - 28));
    column->addWidget(title);

    m_controls = new ColorPickerControls(m_state, Qt::CaseInsensitive, this);
    connect(m_controls, &ColorPickerControls::picked, this, &TagBadgeColorPicker::applied);
    column->addWidget(m_controls);

    // Decided once, while building: a colour picked later does not add the button.
    if (!m_state.hexText().isEmpty()) {
        addSeparator(column);
        m_reset = new QPushButton(L10n::text(QStringLiteral("resetColor"), language), this);
        m_reset->setFlat(true);
        m_reset->setFont(systemFont(11, QFont::DemiBold));
        m_reset->setCursor(Qt::PointingHandCursor);
        QPalette accent = m_reset->palette();
        accent.setColor(QPalette::ButtonText, KestrumTheme::accent());
        m_reset->setPalette(accent);
        column->addWidget(m_reset, 0, Qt::AlignLeft);
        connect(m_reset, &QPushButton::clicked, this, [this] {
            // The state is cleared and the controls refreshed before the report, since the
            // receiver may close the popover in response.
            const QString hex = m_state.reset();
            m_controls->showState();
            emit applied(hex);
        });
    }
}

// The size is settled before the popover is shown, so it appears at its final size with its
// top-left corner at globalPos.
void TagBadgeColorPicker::popup(const QPoint& globalPos)
{
    adjustSize();
    move(globalPos);
    show();
}

} // namespace kestrum
