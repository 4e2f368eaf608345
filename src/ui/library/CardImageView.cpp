/*
 * Shows an image filling the widget, or a placeholder symbol while there is none, clipped to
 * corners with separate radii. The full image is kept, and a cropped copy at the widget's device
 * pixel size is made on the first paint that needs it. Setting an image or resizing drops that
 * copy, and the next paint rebuilds it. An aspect ratio works through the layout's
 * height-for-width query, and mouse events go through a click tracker only while the view is
 * clickable.
 */
#include "CardImageView.h"

#include "SymbolView.h"
#include "ui/theme/SymbolIcon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kestrum {

namespace {

constexpr qreal placeholderFontSize = 32;

// A rectangle with each corner rounded by its own radius.
QPainterPath roundedPath(const QRectF& r, const qreal radii[4])
{
    QPainterPath path;
    // The radii run clockwise from the top left, the order setCornerRadii stores them in.
    const qreal tl = radii[0], tr = radii[1], br = radii[2], bl = radii[3];
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // The arc's box is twice the radius wide. Angles count counter-clockwise from three o'clock,
    // so 90 with a sweep of -90 runs from the top of the circle to its right side. A radius of 0
    // needs no arc, as the lines already meet in the corner.
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

CardImageView::CardImageView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CardImageView::setImage(const QImage& image)
{
    m_image = image;
    // Painting only compares sizes, so without this a new image would go on showing the previous
    // one's scaled copy.
    m_scaled = QPixmap();
    update();
}

void CardImageView::clearImage()
{
    setImage(QImage());
}

void CardImageView::setAspectRatio(qreal widthOverHeight)
{
    // Zero and negative ratios both mean no ratio, which also keeps heightForWidth from dividing
    // by 0.
    m_aspect = widthOverHeight > 0 ? widthOverHeight : 0;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(m_aspect > 0);
    // Preferred, not Fixed: a fixed policy would cap the height at the size
    // hint and ignore the height the width asks for.
    policy.setVerticalPolicy(m_aspect > 0 ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    setSizePolicy(policy);
    updateGeometry();
}

void CardImageView::setCornerRadii(qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft)
{
    m_radii[0] = topLeft;
    m_radii[1] = topRight;
    m_radii[2] = bottomRight;
    m_radii[3] = bottomLeft;
    update();
}

void CardImageView::setTextBackground(qreal opacity)
{
    m_backgroundOpacity = opacity;
    update();
}

void CardImageView::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

int CardImageView::heightForWidth(int width) const
{
    // At ratio 1.5 a width of 240 asks for 160; -1 is Qt's answer for no preferred height.
    return m_aspect > 0 ? int(std::lround(width / m_aspect)) : -1;
}

QSize CardImageView::sizeHint() const
{
    return m_aspect > 0 ? QSize(240, heightForWidth(240)) : QSize(72, 72);
}

void CardImageView::resizeEvent(QResizeEvent* event)
{
    m_scaled = QPixmap();
    QWidget::resizeEvent(event);
}

void CardImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF area(rect());
    // The clip comes first so that the background, the placeholder and the image are all cut to
    // the same corners.
    painter.setClipPath(roundedPath(area, m_radii));
    if (m_backgroundOpacity > 0) {
        QColor background = palette().color(QPalette::Base);
        // Multiplied, so a palette colour that is already translucent stays so in proportion.
        background.setAlphaF(float(background.alphaF() * m_backgroundOpacity));
        painter.fillRect(area, background);
    }
    if (m_image.isNull()) {
        const int side = SymbolView::symbolSide(placeholderFontSize);
        QColor tertiary = palette().color(QPalette::WindowText);
        tertiary.setAlphaF(0.3f * tertiary.alphaF());
        SymbolIcon::paint(painter, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side),
                          QStringLiteral("photo"), tertiary);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // Counted in device pixels to stay sharp on scaled screens, and at least 1 x 1 so that the
    // scaling has a real target.
    const QSize target = (size() * dpr).expandedTo(QSize(1, 1));
    // The size comparison also catches a change of pixel ratio, which alters the target without a
    // resize event.
    if (m_scaled.isNull() || m_scaled.size() != target) {
        // Fill: scale so the image covers the view, then crop the middle.
        const QImage filled = m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // A 400 x 200 image for a 100 x 100 target is scaled to 200 x 100, and the crop starts at
        // x = 50, dropping 50 columns on either side.
        const QRect crop((filled.width() - target.width()) / 2, (filled.height() - target.height()) / 2,
                         target.width(), target.height());
        m_scaled = QPixmap::fromImage(filled.copy(crop));
        m_scaled.setDevicePixelRatio(dpr);
    }
    painter.drawPixmap(QPointF(0, 0), m_scaled);
}

void CardImageView::mousePressEvent(QMouseEvent* event)
{
    // Presses that are not taken go to QWidget, which by default ignores them so that the parent
    // widget can have them.
    if (!(m_clickable && m_click.press(event)))
        QWidget::mousePressEvent(event);
}

void CardImageView::mouseReleaseEvent(QMouseEvent* event)
{
    // The tracker gets the widget's rectangle to judge where the release fell, and emits the
    // signal through the callback.
    if (!(m_clickable && m_click.release(event, rect(), [this] { emit clicked(); })))
        QWidget::mouseReleaseEvent(event);
}

} // namespace kestrum
