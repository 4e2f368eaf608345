/*
 * Builds a popover with a title, the shared colour controls and a reset button, in one form for
 * categories and one for tags. The controls work on the state held by the base class, and their
 * picks go straight out as colorChanged. The category form shows Reset at all times and stays open
 * after it; the tag form shows Reset only while there is a colour and closes after it. popup()
 * sizes the popover before placing it at its anchor.
 */
#include "SidebarColorPopover.h"

#include "core/l10n/KestrumTheme.h"
#include "core/markdown/TextStyle.h"
#include "ui/tags/ColorPickerControls.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kestrum {

SidebarColorPopover::SidebarColorPopover(Kind kind, const QString& currentHex, const Texts& texts, QWidget* parent)
    : ColorPickerPopover(currentHex, 248, parent)
    , m_kind(kind)
{

    const int margin = kind == Kind::category ? 14 : 12;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(10);

    auto* title = new QLabel(texts.title, this);
    // Plain text keeps characters such as "<" in a title from being read as markup.
    title->setTextFormat(Qt::PlainText);
    QFont bold = textStyleFont(TextStyle::caption);
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    // The case rule passed to the controls differs by form: categories ignore case, tags do not.
    m_controls = new ColorPickerControls(m_state, kind == Kind::category ? Qt::CaseInsensitive : Qt::CaseSensitive, this);
    connect(m_controls, &ColorPickerControls::picked, this, &SidebarColorPopover::colorChanged);
    column->addWidget(m_controls);

    {
        if (kind == Kind::tag)
            m_resetSeparator = addSeparator(column);
        m_reset = new QPushButton(texts.reset, this);
        m_reset->setFlat(true);
        QFont font = textStyleFont(TextStyle::caption);
        if (kind == Kind::category)
            font.setWeight(QFont::DemiBold);
        m_reset->setFont(font);
        m_reset->setCursor(Qt::PointingHandCursor);
        QPalette colors = m_reset->palette();
        colors.setColor(QPalette::ButtonText, kind == Kind::category ? KestrumTheme::accent() : QColor(Qt::red));
        m_reset->setPalette(colors);
        column->addWidget(m_reset, 0, Qt::AlignLeft);
        connect(m_reset, &QPushButton::clicked, this, [this] {
            // The state is cleared before the controls redraw from it, and both are done before
            // listeners hear of the reset.
            m_state.reset();
            m_controls->showState();
            emit colorReset();
            if (m_kind == Kind::tag)
                close();
        });
    }
    // The tag form offers Reset as soon as there is a colour, also one
    // picked while the popover is open.
    connect(m_controls, &ColorPickerControls::picked, this, &SidebarColorPopover::showResetForColour);
    // Sets the button's first visibility from the colour the popover was opened with.
    showResetForColour();
}

void SidebarColorPopover::showResetForColour()
{
    // The separator is made only for tags, so this return also keeps the code below from using a
    // null pointer.
    if (m_kind != Kind::tag)
        return;
    const bool shown = !m_state.hexText().isEmpty();
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for every
    // child until the popover is on screen.
    if (shown == !m_reset->isHidden())
        return;
    m_reset->setVisible(shown);
    m_resetSeparator->setVisible(shown);
    // Before the popover is open there is no need to resize, as popup() does it.
    if (isVisible())
        adjustSize();
}

void SidebarColorPopover::popup(QWidget* anchor)
{
    // The width and height used below must already be the final ones.
    adjustSize();
    QPoint pos = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // With an area from 0 to 1919 and a width of 248, an x of 1800 becomes 1671. The inner max
        // keeps the upper bound from falling below the lower one, which std::clamp requires, when
        // the popover is wider than the screen.
        pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - width())));
        // Without room below, the popover goes above the anchor: an anchor top at 1000 and a
        // height of 300 give 696. It is not placed above the top of the available area.
        if (pos.y() + height() > area.bottom())
            pos.setY(std::max(area.top(), anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 4));
    }
    move(pos);
    show();
}

} // namespace kestrum
