/*
 * Runs an action on a click and, when a feedback symbol is set, shows for a while whether it
 * worked. A click triggers the feedback first and then calls the action; a false result switches
 * the look to failure. The symbol, background and glyph colour are worked out at each paint from
 * the options, the hover flag, the feedback and the failure flag, so a change to these needs only
 * update().
 */
#include "CardToolbarIconButton.h"

#include "PlainText.h"
#include "SymbolView.h"
#include "core/l10n/KestrumTheme.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace kestrum {

namespace {

constexpr qreal glyphFontSize = 12;
constexpr qreal cornerRadius = 16;
const QString failureSymbol = QStringLiteral("xmark");

// The button is the timer's context object, so a task still pending when it is destroyed is never
// run.
ClickFeedback::Scheduler timerOn(QObject* context)
{
    return [context](std::chrono::milliseconds delay, ClickFeedback::Task task) {
        QTimer::singleShot(delay, context, std::move(task));
    };
}

} // namespace

CardToolbarIconButton::CardToolbarIconButton(const Options& options, QWidget* parent)
    : CardPressButton(parent), m_options(options), m_feedback(timerOn(this))
{
    setFixedSize(side, side);
    showHelpText();
    m_feedback.setOnChange([this](bool on) {
        // The failure mark lasts only as long as the feedback that shows it.
        if (!on)
            m_failed = false;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &CardToolbarIconButton::onClicked);
}

void CardToolbarIconButton::setPlainAction(std::function<void()> action)
{
    // An empty function must leave m_action empty too: wrapped in the lambda it would pass the
    // check in onClicked and throw when called.
    if (!action) {
        m_action = nullptr;
        return;
    }
    // A plain action has no result to report, so it counts as a success.
    m_action = [action = std::move(action)] {
        action();
        return true;
    };
}

void CardToolbarIconButton::setSymbol(const QString& symbol)
{
    if (symbol == m_options.symbol)
        return;
    m_options.symbol = symbol;
    update();
}

void CardToolbarIconButton::setActive(bool active)
{
    if (active == m_options.isActive)
        return;
    m_options.isActive = active;
    update();
}

void CardToolbarIconButton::setHelpText(const QString& text)
{
    // Given again at every rebinding of its card.
    if (text == m_options.helpText)
        return;
    m_options.helpText = text;
    showHelpText();
}

void CardToolbarIconButton::showHelpText()
{
    setToolTip(PlainText::toolTip(m_options.helpText));
    setAccessibleName(m_options.helpText);
}

void CardToolbarIconButton::onClicked()
{
    if (m_options.feedbackSymbol) {
        // Forget the failure of an earlier click, so this one starts with the success look.
        m_failed = false;
        m_feedback.trigger();
    }
    if (!m_action)
        return;
    // The action may remove this button (a card that leaves the list).
    const QPointer<CardToolbarIconButton> self(this);
    const bool ok = m_action();
    // The guard pointer is tested first, because after the action the members may be gone with the
    // button.
    if (self && !ok && m_options.feedbackSymbol) {
        m_failed = true;
        update();
    }
}

QString CardToolbarIconButton::shownSymbol() const
{
    if (!m_feedback.isOn())
        return m_options.symbol;
    if (m_failed)
        return failureSymbol;
    return m_options.feedbackSymbol.value_or(QStringLiteral("checkmark"));
}

QColor CardToolbarIconButton::effectiveBackground() const
{
    if (m_feedback.isOn())
        return m_failed ? KestrumTheme::favoriteActive() : KestrumTheme::accent();
    return isHovering() ? m_options.hoverBg : m_options.defaultBg;
}

QColor CardToolbarIconButton::glyphColor() const
{
    if (m_feedback.isOn())
        return Qt::white;
    return m_options.isActive ? m_options.activeColor : QColor(Qt::black);
}

QPainterPath CardToolbarIconButton::shapePath() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    return path;
}

void CardToolbarIconButton::paintLabel(QPainter& painter)
{
    // Painted over the pressed wash and through the scaled painter, so the background shrinks
    // together with the glyph.
    painter.fillPath(shapePath(), effectiveBackground());
    const int glyph = SymbolView::symbolSide(glyphFontSize);
    const QRectF box((width() - glyph) / 2.0, (height() - glyph) / 2.0, glyph, glyph);
    SymbolIcon::paint(painter, box, shownSymbol(), glyphColor());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset is half the pen's width of 1.5, which keeps the whole stroke inside the
        // widget.
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

} // namespace kestrum
