#pragma once

#include <QImage>
#include <QWidget>

namespace kestrum::test {

// The widget and its children painted over white, at the widget's size.
inline QImage renderOnWhite(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace kestrum::test
