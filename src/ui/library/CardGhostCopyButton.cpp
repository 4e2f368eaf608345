/*
 * Runs a copy action on click and shows its outcome for a short while in the button's own colours
 * and symbol. ClickFeedback holds whether that state is on and reports each change, upon which the
 * tooltip and the painting are refreshed; m_failed only chooses between the success and failure
 * looks while it is on. The click handler switches the feedback on before running the action, so
 * the result is applied to a state that is already showing. Clicks come from the base button,
 * which also asks for the press colour and the shape.
 */
#include "CardGhostCopyButton.h"

#include "PlainText.h"
#include "SymbolView.h"
#include "core/l10n/KestrumTheme.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kestrum {

namespace {

constexpr qreal horizontalPadding = 12;
// Equal to half the 32 pixel height, so the ends are full half circles; with a lower button the
// radius below follows the height instead.
constexpr qreal cornerRadius = 16;
// The radius of the button's shape: at most half its height.
constexpr qreal shapeRadius = std::min(cornerRadius, CardGhostCopyButton::buttonHeight / 2.0);
constexpr qreal iconSpacing = 5;

QFont labelFont()
{
    QFont font = textStyleFont(TextStyle::caption);
    font.setWeight(QFont::DemiBold);
    return font;
}

QColor accentAt(qreal opacity)
{
    QColor c = KestrumTheme::accent();
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

CardGhostCopyButton::CardGhostCopyButton(const QString& title, QWidget* parent)
    : CardPressButton(parent), m_title(title),
      m_feedback([this](std::chrono::milliseconds delay, ClickFeedback::Task task) {
          // The button is the timer's context object, so a task still waiting when the button is
          // destroyed is dropped and does not run on a dead object.
          QTimer::singleShot(delay, this, std::move(task));
      })
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(buttonHeight);
    // The failure mark is cleared as the feedback ends, so a later success does not start out in
    // red.
    m_feedback.setOnChange([this](bool on) {
        if (!on)
            m_failed = false;
        updateToolTip();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &CardGhostCopyButton::onClicked);
    updateToolTip();
}

void CardGhostCopyButton::setTitle(const QString& title)
{
    m_title = title;
    updateToolTip();
    updateGeometry();
    update();
}

void CardGhostCopyButton::updateToolTip()
{
    const QString tip = m_feedback.isOn() ? QStringLiteral("\u2713") : m_title;
    setToolTip(PlainText::toolTip(tip));
    // The spoken name stays the title even while the tooltip shows the check mark, so assistive
    // tools can still tell which button it is.
    setAccessibleName(m_title);
}

void CardGhostCopyButton::onClicked()
{
    // A click during the feedback of a failed copy must not inherit that failure while the new
    // action runs.
    m_failed = false;
    m_feedback.trigger();
    if (!m_action)
        return;
    // The action may remove this button (a card that leaves the list).
    const QPointer<CardGhostCopyButton> self(this);
    const bool ok = m_action();
    // The pointer is tested first: if the action deleted the button, neither m_failed nor update()
    // may be touched.
    if (self && !ok) {
        m_failed = true;
        update();
    }
}

QSize CardGhostCopyButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const int icon = SymbolView::symbolSide(labelFont().pixelSize());
    // With a 14 pixel icon and a 60 pixel title: 24 + 14 + 5 + 60 = 103. The fixed size policy
    // makes this the width a layout gives, so the title fits unshortened.
    const qreal w = 2 * horizontalPadding + icon + iconSpacing + metrics.horizontalAdvance(m_title);
    return QSize(int(std::ceil(w)), buttonHeight);
}

QColor CardGhostCopyButton::pressColor() const
{
    return KestrumTheme::accent();
}

QPainterPath CardGhostCopyButton::shapePath() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), shapeRadius, shapeRadius);
    return path;
}

void CardGhostCopyButton::paintLabel(QPainter& painter)
{
    const bool on = m_feedback.isOn();
    QColor background = on ? KestrumTheme::accent() : accentAt(0.06);
    // Failure changes the look only while the feedback is on; at rest the flag has no effect on
    // the painting.
    if (on && m_failed)
        background = KestrumTheme::favoriteActive();
    // The outline half a pixel inside the edge, as the shape's own.
    RoundedPanel::paint(painter, QRectF(rect()), shapeRadius, background,
                        on ? QColor(Qt::transparent) : accentAt(0.35));

    const QColor foreground = on ? QColor(Qt::white) : KestrumTheme::accent();
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const int icon = SymbolView::symbolSide(font.pixelSize());
    // Measured with the idle title in both states, so the label does not shift sideways when the
    // symbol changes.
    const qreal content = icon + iconSpacing + metrics.horizontalAdvance(m_title);
    qreal x = (width() - content) / 2.0;
    const QString symbol = on ? (m_failed ? QStringLiteral("xmark") : QStringLiteral("checkmark"))
                              : QStringLiteral("doc.on.doc");
    SymbolIcon::paint(painter, QRectF(x, (height() - icon) / 2.0, icon, icon), symbol, foreground);
    x += icon + iconSpacing;
    painter.setFont(font);
    painter.setPen(foreground);
    const qreal baseline = height() / 2.0 + (metrics.ascent() - metrics.descent()) / 2.0;
    // At the hinted width the room left here is the title's own advance plus at most a fraction,
    // so eliding starts only when the button is made narrower.
    painter.drawText(QPointF(x, baseline), metrics.elidedText(m_title, Qt::ElideRight, width() - x - horizontalPadding));
}

} // namespace kestrum
