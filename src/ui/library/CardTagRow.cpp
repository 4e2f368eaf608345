#include "CardTagRow.h"

#include "core/l10n/HexColor.h"
#include "core/l10n/KestrumTheme.h"
#include "core/library/CardTagFitting.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/TagChip.h"
#include "ui/theme/TextWidths.h"

#include <QResizeEvent>

namespace kestrum {

namespace {

constexpr int compactSpacing = 8;
constexpr int comfortableSpacing = 7;

// The small system font: the fitting rule measures names in it.
class SmallFontMeasurer : public TextWidthMeasurer {
public:
    SmallFontMeasurer() : m_font(systemFont(11)) {}
    qreal width(const QString& text) const override { return TextWidths::advance(m_font, text); }

private:
    QFont m_font;
};

} // namespace

CardTagRow::CardTagRow(Mode mode, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    if (mode == Mode::fitting) {
        setFixedHeight(fittingHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
}

QColor CardTagRow::chipColor(const QString& hex)
{
    return colorFromHex(hex).value_or(KestrumTheme::accent());
}

void CardTagRow::setTags(const CardTagOrder& order, ColorOf colorOf)
{
    const bool sameTags = order.names == m_order.names && order.firstIsActive == m_order.firstIsActive;
    m_order = order;
    m_colorOf = std::move(colorOf);
    if (sameTags && (!m_chips.isEmpty() || m_order.names.isEmpty())) {
        // A new snapshot of the same tags: keep the chips, read the colours again.
        refreshColors();
        return;
    }
    m_shown.clear();
    rebuild();
}

void CardTagRow::refreshColors()
{
    for (TagChip* chip : std::as_const(m_chips))
        chip->setColor(chipColor(m_colorOf ? m_colorOf(chip->name()) : QString()));
}

QStringList CardTagRow::namesToShow() const
{
    if (m_mode == Mode::firstTwo)
        return m_order.firstTwo().names;
    return comfortableTagsFitting(width(), m_order, SmallFontMeasurer());
}

void CardTagRow::rebuild()
{
    const QStringList names = namesToShow();
    if (names == m_shown && !m_chips.isEmpty())
        return;
    // Chips shown already take the new names: a chip shown anew while the
    // pointer is in the window makes Qt ask the X server where the pointer
    // is. A chip may be in the middle of its own click (a tag tap that
    // changed the active tag): one no longer needed goes after it.
    while (m_chips.size() > names.size()) {
        TagChip* chip = m_chips.takeLast();
        chip->hide();
        chip->deleteLater();
    }
    m_shown = names;
    const bool compact = m_mode == Mode::firstTwo;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names[i];
        const QColor color = chipColor(m_colorOf ? m_colorOf(name) : QString());
        TagChip* chip = i < m_chips.size() ? m_chips[i] : nullptr;
        if (chip) {
            chip->setName(name);
            chip->setColor(color);
        } else {
            chip = new TagChip(name, color, this);
            chip->setFont(textStyleFont(TextStyle::caption));
            chip->setPadding(compact ? 8 : 9, compact ? 4 : 5);
            m_chips.append(chip);
        }
        chip->setActive(m_order.isActive(i));
        chip->setAction([this, name] {
            if (m_onSelected)
                m_onSelected(name);
        });
        chip->show();
    }
    placeChips();
    updateGeometry();
}

void CardTagRow::placeChips()
{
    const int spacing = m_mode == Mode::firstTwo ? compactSpacing : comfortableSpacing;
    int x = 0;
    for (TagChip* chip : std::as_const(m_chips)) {
        const QSize hint = chip->sizeHint();
        // Compact chips give way when the footer is short of room; the
        // fitting rule already chose chips that fit, except the active one.
        int w = hint.width();
        if (m_mode == Mode::firstTwo)
            w = qMin(w, qMax(chip->minimumSizeHint().width(), width() - x));
        chip->setGeometry(x, (height() - hint.height()) / 2, w, hint.height());
        x += w + spacing;
    }
}

QSize CardTagRow::sizeHint() const
{
    const int spacing = m_mode == Mode::firstTwo ? compactSpacing : comfortableSpacing;
    int w = 0;
    int h = 0;
    for (TagChip* chip : m_chips) {
        w += chip->sizeHint().width() + (w > 0 ? spacing : 0);
        h = qMax(h, chip->sizeHint().height());
    }
    if (m_mode == Mode::fitting)
        return QSize(w, fittingHeight);
    return QSize(w, h);
}

QSize CardTagRow::minimumSizeHint() const
{
    if (m_mode == Mode::fitting)
        return QSize(0, fittingHeight);
    return QSize(m_chips.isEmpty() ? 0 : m_chips.first()->minimumSizeHint().width(), sizeHint().height());
}

void CardTagRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_mode == Mode::fitting)
        rebuild();
    placeChips();
}

} // namespace kestrum
