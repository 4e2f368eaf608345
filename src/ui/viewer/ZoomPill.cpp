/*
 * Lays out three zoom buttons and a percentage in one row and paints the rounded background behind
 * them. Clicks are passed on as signals and change nothing here, so the displayed percentage moves
 * only when setScale is called.
 */
#include "ZoomPill.h"

#include "ViewerIconButton.h"
#include "core/l10n/L10n.h"
#include "core/settings/AppLanguage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace kestrum {

ZoomPill::ZoomPill(QWidget* parent)
    : QWidget(parent)
    , m_out(new ViewerIconButton(QStringLiteral("minus.magnifyingglass"), QSize(26, 22), 15, this))
    , m_percent(new QLabel(this))
    , m_in(new ViewerIconButton(QStringLiteral("plus.magnifyingglass"), QSize(26, 22), 15, this))
    , m_reset(new ViewerIconButton(QStringLiteral("1.magnifyingglass"), QSize(26, 22), 15, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    const AppLanguage language = currentAppLanguage();
    m_out->setToolTip(L10n::text(QStringLiteral("editorZoomOut"), language));
    m_in->setToolTip(L10n::text(QStringLiteral("editorZoomIn"), language));
    m_reset->setToolTip(L10n::text(QStringLiteral("editorZoomReset"), language));
    // A fixed width keeps the buttons from shifting when the text changes length, as from 95% to
    // 100%.
    m_percent->setFixedWidth(40);
    m_percent->setAlignment(Qt::AlignCenter);
    m_percent->setTextFormat(Qt::PlainText);
    QFont font = m_percent->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    m_percent->setFont(font);
    m_percent->setStyleSheet(QStringLiteral("color: rgba(235,235,245,0.6);"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(2);
    row->addWidget(m_out);
    row->addWidget(m_percent);
    row->addWidget(m_in);
    row->addWidget(m_reset);
    connect(m_out, &QAbstractButton::clicked, this, &ZoomPill::zoomOutClicked);
    connect(m_in, &QAbstractButton::clicked, this, &ZoomPill::zoomInClicked);
    connect(m_reset, &QAbstractButton::clicked, this, &ZoomPill::resetClicked);
    // Gives the label its first text, 100%, before any scale is reported.
    setScale(1);
}

void ZoomPill::setScale(qreal scale)
{
    // The cast drops the fraction instead of rounding: 1.259 shows as 125%.
    m_percent->setText(QString::number(qint64(scale * 100)) + QLatin1Char('%'));
}

QString ZoomPill::percentText() const
{
    return m_percent->text();
}

void ZoomPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the 1-pixel outline, which is centred on the path, inside
    // the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, 30), 1));
    painter.setBrush(QColor(40, 40, 44, 230));
    // A radius of half the height makes the ends semicircles: a widget 28 high gives a rectangle
    // 27 high and a radius of 13.5.
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

} // namespace kestrum
