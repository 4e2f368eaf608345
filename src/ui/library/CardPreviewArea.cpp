#include "CardPreviewArea.h"

#include "BusyIndicator.h"
#include "CardPalette.h"
#include "CardPreviewText.h"
#include "ElidedLabel.h"
#include "core/markdown/TextStyle.h"

#include <QMouseEvent>

namespace kestrum {

namespace {
constexpr int spinnerSide = 16;
} // namespace

CardPreviewArea::CardPreviewArea(int maxLines, int fixedHeight, int loadingMinHeight, QWidget* parent)
    : QWidget(parent), m_fixedHeight(fixedHeight), m_loadingMinHeight(loadingMinHeight)
{
    QSizePolicy policy(QSizePolicy::Expanding, fixedHeight > 0 ? QSizePolicy::Fixed : QSizePolicy::Minimum);
    policy.setHeightForWidth(fixedHeight <= 0);
    setSizePolicy(policy);
    if (fixedHeight > 0)
        setFixedHeight(fixedHeight);
    setCursor(Qt::PointingHandCursor);

    m_preview = new CardPreviewText(maxLines, this);
    m_preview->setMaxHeight(qMax(0, fixedHeight));
    // Clicks on the text are the area's clicks.
    m_preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner = new BusyIndicator(spinnerSide, this);
    m_unavailable = new ElidedLabel(QString(), this);
    m_unavailable->setClickThrough(true);
    m_unavailable->setFont(textStyleFont(TextStyle::body));
    m_unavailable->setTextOpacity(CardPalette::secondaryOpacity);
    setState(State::loading);
}

void CardPreviewArea::showLoading()
{
    setState(State::loading);
}

void CardPreviewArea::showText(const QString& markdown, int baseSize)
{
    m_preview->setMarkdown(markdown, baseSize);
    setState(State::text);
    updateGeometry();
}

void CardPreviewArea::showUnavailable(const QString& message)
{
    m_unavailable->setText(message);
    setState(State::unavailable);
}

void CardPreviewArea::setState(State state)
{
    m_state = state;
    // The text is never hidden, only given no room in the other states: a
    // widget shown inside a shown window makes Qt ask the X server where the
    // pointer is, and a card's text comes after the card is on screen.
    m_spinner->setVisible(state == State::loading);
    m_unavailable->setVisible(state == State::unavailable);
    place();
    updateGeometry();
}

int CardPreviewArea::heightForWidth(int width) const
{
    if (m_fixedHeight > 0)
        return m_fixedHeight;
    switch (m_state) {
    case State::text: return m_preview->heightForWidth(width);
    case State::loading: return qMax(m_loadingMinHeight, spinnerSide);
    case State::unavailable: return m_unavailable->sizeHint().height();
    }
    return m_loadingMinHeight;
}

QSize CardPreviewArea::sizeHint() const
{
    const int w = width() > 1 ? width() : 240;
    return QSize(w, heightForWidth(w));
}

QSize CardPreviewArea::minimumSizeHint() const
{
    return QSize(0, m_fixedHeight > 0 ? m_fixedHeight : 0);
}

void CardPreviewArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void CardPreviewArea::place()
{
    // Everything sits at the top left; the preview is never squeezed, so a
    // fixed-height area clips what does not fit. Until its layout sizes the
    // area, its width is a default one: laying the text out there is wasted.
    if (m_state == State::text) {
        const int previewHeight = testAttribute(Qt::WA_Resized) ? m_preview->heightForWidth(width()) : 0;
        m_preview->setGeometry(0, 0, width(), qMax(height(), previewHeight));
    } else {
        m_preview->setGeometry(0, 0, 0, 0);
    }
    m_spinner->setGeometry(0, 0, spinnerSide, spinnerSide);
    m_unavailable->setGeometry(0, 0, width(), m_unavailable->sizeHint().height());
}

void CardPreviewArea::mousePressEvent(QMouseEvent* event)
{
    if (!m_click.press(event))
        QWidget::mousePressEvent(event);
}

void CardPreviewArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_click.release(event, rect(), [this] { emit clicked(); }))
        QWidget::mouseReleaseEvent(event);
}

} // namespace kestrum
