#pragma once
// The real text recognizer, loaded once per test program, and a window of
// known text for it to read.

#include "platform/tesseract/TesseractTextRecognizer.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <memory>

namespace kestrum::test {

inline QImage renderedWindow(QSize size, const QStringList& lines)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    int y = 60;
    for (const QString& line : lines) {
        p.drawText(40, y, line);
        y += 48;
    }
    return image;
}

inline std::shared_ptr<const TextRecognizer> tesseract()
{
    static auto instance = std::make_shared<TesseractTextRecognizer>();
    return instance;
}

} // namespace kestrum::test
