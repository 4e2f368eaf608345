#pragma once
// A window as a screenshot shows it: title bar, a sidebar of menu entries and
// a text column in three languages, at an interface font size.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <string>

namespace kestrum::bench {

inline QImage renderScreenshot(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(252, 252, 252));
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    p.setFont(font);
    p.fillRect(0, 0, size.width(), 28, QColor(225, 228, 235));
    p.setPen(QColor(20, 20, 20));
    p.drawText(12, 19, QStringLiteral("Project notes - Editor"));
    const int sidebar = size.width() / 5;
    p.fillRect(0, 28, sidebar, size.height() - 28, QColor(240, 241, 245));
    const QStringList menu{"Inbox", "Drafts", "Archive", "Settings", "Help"};
    int y = 56;
    for (const QString& entry : menu) {
        if (y > size.height() - 10)
            break;
        p.drawText(14, y, entry);
        y += 26;
    }
    const QStringList body{
        QStringLiteral("The quarterly report is due on Friday, please review the draft."),
        QString::fromUtf8("Привет! Я посмотрел документ, всё выглядит хорошо."),
        QString::fromUtf8("Die Größe der Schriftart lässt sich in den Einstellungen ändern."),
    };
    y = 56;
    int i = 0;
    while (y < size.height() - 10) {
        p.drawText(sidebar + 16, y, body[i % body.size()]);
        y += 20;
        ++i;
    }
    return image;
}

// The two sizes every screenshot benchmark uses: 0 is 800×300, 1 is 1920×1080.
inline const QImage& screenshot(int which)
{
    static const QImage small = renderScreenshot(QSize(800, 300));
    static const QImage large = renderScreenshot(QSize(1920, 1080));
    return which == 0 ? small : large;
}

inline std::string sizeLabel(const QImage& image)
{
    return std::to_string(image.width()) + "x" + std::to_string(image.height());
}

} // namespace kestrum::bench
