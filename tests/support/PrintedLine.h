#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

namespace kestrum::test {

// One line of black print on white, large enough for text recognition.
inline QImage printedLine(const QString& text)
{
    QImage image(QSize(640, 120), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(30, 70, text);
    return image;
}

} // namespace kestrum::test
