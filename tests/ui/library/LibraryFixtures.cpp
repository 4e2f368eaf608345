/*
 * Supplies the library UI tests with prompt files on disk, generated pictures, fixed palettes and
 * simulated pointer events. Prompts and pictures are written through one storage manager in a
 * temporary folder that lives as long as the fixture object, so a test must keep that object alive
 * while a card or grid may still read from it. The free functions hold no state: a picture depends
 * only on its size and seed. Rendering paints a widget into an image that was first filled with
 * the window colour of the palette passed in.
 */
#include "LibraryFixtures.h"

#include "core/l10n/KestrumTheme.h"
#include "support/ReviewImages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <QUuid>
#include <QWidget>

namespace kestrum::test {

// m_dir is declared before m_files, so the temporary folder exists when the storage manager gets
// its path and is removed only after the manager is gone.
LibraryFiles::LibraryFiles() : m_files(std::make_unique<FileStorageManager>(m_dir.filePath("Data"))) {}

PromptCardData LibraryFiles::prompt(PromptCaptureType type, const QString& text, const QImage& picture)
{
    PromptCardData data;
    data.id = QUuid::createUuid();
    data.captureType = type;
    data.category = QStringLiteral("code");
    data.createdAt = QDateTime(QDate(2025, 3, 14), QTime(10, 30));
    // Null and empty differ here: QString() leaves textFilePath unset, while "" is not null and is
    // still passed to saveText().
    if (!text.isNull())
        data.textFilePath = m_files->saveText(text, data.id);
    if (!picture.isNull())
        data.imageFilePath = m_files->saveImage(picture, data.id);
    return data;
}

QString LibraryFiles::writeImage(const QImage& image)
{
    // A failed save gives an empty string instead of an error, so callers have to check the path
    // if it matters to them.
    return m_files->saveImage(image, QUuid::createUuid()).value_or(QString());
}

bool LibraryFiles::fileClockPassed(const QString& path) const
{
    const QDateTime stamp = QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    if (!stamp.isValid())
        return false;
    // The probe lies next to the "Data" folder, not in it, so the storage manager's files stay
    // untouched.
    const QString probe = m_dir.filePath("clock-probe");
    return QTest::qWaitFor(
        [&] {
            // Each poll rewrites the probe and closes it before reading its time, so the written
            // byte has reached the file system. On a coarse clock several polls may see the same
            // time as `path`; only a strictly later one ends the wait.
            QFile file(probe);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("x") != 1)
                return false;
            file.close();
            return QFileInfo(probe).fileTime(QFileDevice::FileModificationTime) > stamp;
        },
        5000);
}

QImage samplePicture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor hues[] = {QColor(52, 120, 246), QColor(236, 94, 84), QColor(88, 180, 120), QColor(245, 166, 35),
                           QColor(150, 100, 220)};
    // The seed must not be negative, as it picks the array index: seed 7 gives hues[2], the green.
    const QColor base = hues[seed % 5];
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, base.lighter(160));
    gradient.setColorAt(1, base.darker(120));
    p.fillRect(image.rect(), gradient);
    // The bar is a twelfth of the height but at least 8 pixels: 450 gives 37, while 30 gives 8
    // instead of 2.
    const int bar = qMax(8, height / 12);
    p.fillRect(QRect(0, 0, width, bar), QColor(245, 245, 247));
    p.setBrush(QColor(255, 95, 86));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(bar * 0.6, bar / 2.0), bar * 0.22, bar * 0.22);
    p.setBrush(QColor(255, 255, 255, 200));
    const int rows = 3 + seed % 3;
    for (int i = 0; i < rows; ++i)
        p.drawRoundedRect(QRectF(width * 0.08, bar + height * (0.12 + i * 0.16), width * (0.5 + (i * 13 + seed) % 35 / 100.0),
                                 height * 0.07),
                          4, 4);
    p.end();
    return image;
}

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, KestrumTheme::windowBackground());
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Highlight, KestrumTheme::accent());
    return palette;
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(30, 30, 32));
    palette.setColor(QPalette::WindowText, QColor(236, 236, 238));
    palette.setColor(QPalette::Base, QColor(22, 22, 24));
    palette.setColor(QPalette::Text, QColor(236, 236, 238));
    palette.setColor(QPalette::Button, QColor(50, 50, 52));
    palette.setColor(QPalette::ButtonText, QColor(236, 236, 238));
    palette.setColor(QPalette::Highlight, KestrumTheme::accent());
    return palette;
}

void hover(QWidget& widget, bool in)
{
    if (in) {
        // sendEvent() delivers before it returns, so the stack event is enough and the caller can
        // check the hover state at once.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

QImage renderOn(QWidget& widget, const QPalette& palette)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // DrawChildren leaves out the widget's own window background, and a new QImage has undefined
    // pixels, so the fill must come first.
    image.fill(palette.color(QPalette::Window));
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QString reviewImagesFolder()
{
    return reviewImagesFolder(QStringLiteral("library"));
}

} // namespace kestrum::test
