/*
 * Builds one toast as a top-level widget whose size is settled once, in the constructor, from the
 * height its message needs. The constructor lays out a tinted symbol beside a wrapping label,
 * fixes the size and cuts the window to a rounded mask; paintEvent then fills the same rounded
 * shape. Measurement and label share one font, so the height worked out fits the text drawn.
 */
#include "ui/shell/CaptureToastPanel.h"

#include "core/shell/ToastGeometry.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <climits>

namespace kestrum {

namespace {

constexpr int cornerRadius = 14;

QFont messageFont()
{
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

CaptureToastPanel::CaptureToastPanel(const ToastMessage& message, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                  | Qt::X11BypassWindowManagerHint)
    , m_message(message)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing only hides the panel; whoever created it has to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Kestrum"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 15, 20, 15);
    row->setSpacing(12);

    auto* symbol = new QLabel(this);
    symbol->setFixedWidth(26);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(SymbolIcon::pixmap(message.symbol, 22, tintColor(message.tint), devicePixelRatioF()));
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    m_text = new QLabel(this);
    // The message may carry names from other applications: never rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(messageFont());
    m_text->setText(message.text);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 235));
    m_text->setPalette(palette);
    row->addWidget(m_text, 1, Qt::AlignVCenter);

    // Measured as the label lays it out, so every line is shown whole.
    const int textHeight = std::max(measureTextHeight(message.text), m_text->heightForWidth(ToastGeometry::textWidth));
    // The mask below is cut from rect(), so the size must be final at this point.
    setFixedSize(ToastGeometry::panelWidth, ToastGeometry::panelHeight(textHeight));

    // Rounded without a compositor too: the corners are cut off, not painted
    // transparent.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

QString CaptureToastPanel::messageText() const
{
    return m_text->text();
}

int CaptureToastPanel::measureTextHeight(const QString& text)
{
    // The rectangle is bounded in width alone, so the text wraps at the label's width and its
    // height can grow freely.
    const QFontMetrics metrics(messageFont());
    return metrics.boundingRect(QRect(0, 0, ToastGeometry::textWidth, INT_MAX), Qt::TextWordWrap, text).height();
}

QColor CaptureToastPanel::tintColor(ToastTint tint)
{
    switch (tint) {
    case ToastTint::green: return QColor(0x34, 0xC7, 0x59);
    case ToastTint::orange: return QColor(0xFF, 0x9F, 0x0A);
    case ToastTint::secondary: break;
    }
    // The secondary tint leaves the switch and ends here: a near-white at 153 of 255, or 60
    // percent, opacity.
    return QColor(235, 235, 245, 153);
}

void CaptureToastPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the 1 pixel outline falls on whole pixels: at a width of 100 it
    // runs from 0.5 to 99.5 and none of it is cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
    painter.setBrush(QColor(0x26, 0x26, 0x28));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
}

} // namespace kestrum
