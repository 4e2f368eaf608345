// Renders the logo, the tray icon and the symbol sheets as PNG files for
// people to look at. They go to $KESTRUM_REVIEW_IMAGES_DIR when it is set
// (the committed copies live in docs/images), else to a temporary folder.
#include "core/l10n/CategorySymbolTable.h"
#include "core/l10n/SymbolGlyphs.h"
#include "ui/theme/KestrumLogoPainter.h"
#include "ui/theme/KestrumMenuBarLogo.h"
#include "ui/theme/SymbolIcon.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

constexpr int kCellWidth = 170;
constexpr int kCellHeight = 64;
constexpr int kIconSize = 28;
constexpr int kColumns = 6;

// The order built here is kept all the way through: symbol i is drawn in cell i of the sheet and
// checked there by cellHasInk. The sources overlap, and removeDuplicates keeps the first
// occurrence of each symbol, so each gets one cell.
QStringList categorySymbols()
{
    QStringList symbols{CategorySymbolTable::fallbackSymbol()};
    for (const auto& row : CategorySymbolTable::keywordSymbols())
        symbols << row.symbol;
    for (const QString& s : CategorySymbolTable::domainSymbols())
        symbols << s;
    symbols << CategorySymbolTable::pickerSymbols();
    symbols.removeDuplicates();
    return symbols;
}

// Cells fill row by row. Index 7 is column 1, row 1: x = 170 + (170 - 28) / 2 = 241 and y = 64 + 8
// = 72. Drawing and checking both use this function, so they cannot look at different places.
QRect iconRect(int index)
{
    const int x = (index % kColumns) * kCellWidth + (kCellWidth - kIconSize) / 2;
    const int y = (index / kColumns) * kCellHeight + 8;
    return QRect(x, y, kIconSize, kIconSize);
}

QImage sheet(const QStringList& symbols)
{
    // Rounds up, so a partly filled last row still gets its height: 13 symbols give (13 + 5) / 6 =
    // 3 rows.
    const int rows = (int(symbols.size()) + kColumns - 1) / kColumns;
    QImage image(kColumns * kCellWidth, rows * kCellHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont label = painter.font();
    label.setPixelSize(11);
    for (int i = 0; i < symbols.size(); ++i) {
        SymbolIcon::paint(painter, iconRect(i), symbols.at(i), QColor(30, 30, 34));
        // Font and pen are set for each label, so it does not depend on the painter state the icon
        // drawing leaves.
        painter.setFont(label);
        painter.setPen(QColor(90, 90, 96));
        // The icon ends 36 pixels down the cell, so a label from 40 to 58 stays clear of it and
        // inside the 64.
        const QRect text((i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight + 40, kCellWidth, 18);
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetrics(label).elidedText(symbols.at(i), Qt::ElideMiddle, kCellWidth - 6));
    }
    painter.end();
    return image;
}

// Looks at the icon's square only, so a label under an icon that failed to draw does not count.
// The icon colour has a grey value near 30 and the sheet is white, which puts 128 well between
// them.
bool cellHasInk(const QImage& image, int index)
{
    const QRect r = iconRect(index);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

QImage logo(int side, bool background)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    KestrumLogoPainter::paint(painter, QRectF(0, 0, side, side), background);
    painter.end();
    return image;
}

// The tray icons on a dark strip like a panel, at 1x and 2x, and enlarged
// eight times (pixels kept) so their edges can be judged.
QImage trayPreview()
{
    const QImage one = KestrumMenuBarLogo::pixmap(QSize(24, 24), 1.0).toImage();
    const QImage two = KestrumMenuBarLogo::pixmap(QSize(24, 24), 2.0).toImage();
    // The terms are margins and pictures from left to right, 536 in all; the fixed x positions 16,
    // 56, 120 and 328 below follow from them and must change with them.
    QImage image(16 + 24 + 16 + 48 + 16 + 192 + 16 + 192 + 16, 224, QImage::Format_RGB32);
    image.fill(QColor(36, 36, 40));
    QPainter painter(&image);
    painter.drawImage(16, 16, one);
    // With its ratio of 2 the image would be drawn 24 wide. At a ratio of 1 each of its 48 pixels
    // takes one pixel of the strip.
    QImage twoUnscaled = two;
    twoUnscaled.setDevicePixelRatio(1.0);
    painter.drawImage(56, 16, twoUnscaled);
    // Fast transformation repeats pixels instead of blending them. Both enlargements end at 192,
    // so the 24-pixel icon grows eightfold and the 48-pixel one fourfold.
    painter.drawImage(QRect(120, 16, 192, 192), one.scaled(192, 192, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.drawImage(QRect(328, 16, 192, 192),
                      twoUnscaled.scaled(192, 192, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.end();
    return image;
}

TEST(ReviewImagesTest, RendersTheLogoTrayIconAndSymbolSheets)
{
    // Deletes its folder when the test ends, so it must outlive the saving and reading back below.
    QTemporaryDir temp;
    const QString wanted = qEnvironmentVariable("KESTRUM_REVIEW_IMAGES_DIR");
    const QDir out(wanted.isEmpty() ? temp.path() : wanted);
    // A folder named by the variable has to exist already; it is not created here.
    ASSERT_TRUE(out.exists());

    const QStringList category = categorySymbols();
    const QImage categorySheet = sheet(category);
    for (int i = 0; i < category.size(); ++i)
        EXPECT_TRUE(cellHasInk(categorySheet, i)) << category.at(i).toStdString();

    const QStringList all = SymbolGlyphs::symbols();
    const QImage allSheet = sheet(all);
    for (int i = 0; i < all.size(); ++i)
        EXPECT_TRUE(cellHasInk(allSheet, i)) << all.at(i).toStdString();

    const QList<QPair<QString, QImage>> files{
        {"logo-24.png", logo(24, true)},
        {"logo-256.png", logo(256, true)},
        {"tray-icon-24.png", KestrumMenuBarLogo::pixmap(QSize(24, 24), 1.0).toImage()},
        {"tray-icon-24@2x.png", KestrumMenuBarLogo::pixmap(QSize(24, 24), 2.0).toImage()},
        {"tray-icon-preview.png", trayPreview()},
        {"category-icons.png", categorySheet},
        {"symbols.png", allSheet},
    };
    for (const auto& [name, image] : files) {
        ASSERT_TRUE(image.save(out.filePath(name))) << name.toStdString();
        // Reads the file back, so a file that cannot be decoded fails too. Sizes are in device
        // pixels, 48 for the 2x icon.
        EXPECT_EQ(QImage(out.filePath(name)).size(), image.size()) << name.toStdString();
    }
}

} // namespace
