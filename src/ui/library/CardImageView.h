#pragma once

#include "ClickTracker.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace kestrum {

// A card's picture: the image scaled to fill the view and cropped to it, or,
// before it has arrived (or when there is none), the "photo" symbol in a faint
// colour. It may round some of its corners (where it meets the card's own
// rounded edge), may keep an aspect ratio (width : height) by asking for the
// height that matches its width, and, when clickable, reports clicks anywhere
// on it.
class CardImageView : public QWidget {
    Q_OBJECT
public:
    explicit CardImageView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void clearImage();
    bool hasImage() const { return !m_image.isNull(); }

    // 0: no ratio of its own.
    void setAspectRatio(qreal widthOverHeight);
    qreal aspectRatio() const { return m_aspect; }
    void setCornerRadii(qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft);
    // The palette's text background behind the picture, at this opacity.
    void setTextBackground(qreal opacity);
    void setClickable(bool clickable);

    bool hasHeightForWidth() const override { return m_aspect > 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_image;
    QPixmap m_scaled; // the image at the current size, made once per size
    qreal m_aspect = 0;
    qreal m_radii[4] = {0, 0, 0, 0};
    qreal m_backgroundOpacity = 0;
    bool m_clickable = false;
    ClickTracker m_click;
};

} // namespace kestrum
