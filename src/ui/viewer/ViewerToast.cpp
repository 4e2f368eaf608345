/*
 * Shows a short message over its parent for a limited time. showMessage stores the text and
 * outcome, fits and centres the widget, then starts the timer that hides it; paintEvent draws from
 * the stored values.
 */
#include "ViewerToast.h"

#include "ui/theme/SymbolIcon.h"

#include <QPainter>
#include <QTimer>

namespace kestrum {

ViewerToast::ViewerToast(QWidget* parent)
    : QWidget(parent)
    , m_hide(new QTimer(this))
{
    // Lets clicks reach the widgets beneath while the message is showing.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    m_hide->setSingleShot(true);
    connect(m_hide, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void ViewerToast::showMessage(const QString& text, bool failure)
{
    m_text = text;
    m_failure = failure;
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    // The height adds up what paintEvent draws: 16 above, a 28 glyph, a 4 gap, one text line and
    // 16 below. Change these together with the 16 and 48 offsets there.
    resize(qMax(textWidth, 28) + 48, 16 + 28 + 4 + QFontMetrics(font).height() + 16);
    if (parentWidget())
        move((parentWidget()->width() - width()) / 2, (parentWidget()->height() - height()) / 2);
    show();
    raise();
    update();
    // Starting a running timer restarts it, so a message that replaces another gets its full time.
    m_hide->start(visibleMs);
}

void ViewerToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(50, 50, 54, 240));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    const QRectF glyph((width() - 28) / 2.0, 16, 28, 28);
    SymbolIcon::paint(painter, glyph,
                      m_failure ? QStringLiteral("exclamationmark.triangle.fill")
                                : QStringLiteral("checkmark.circle.fill"),
                      m_failure ? QColor(255, 159, 10) : QColor(48, 209, 88));
    painter.setPen(QColor(235, 235, 245));
    painter.setFont(font());
    painter.drawText(QRectF(0, 48, width(), height() - 48 - 12), Qt::AlignHCenter | Qt::AlignTop, m_text);
}

} // namespace kestrum
