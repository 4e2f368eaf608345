/*
 * Checks that symbol names lead to glyphs of the installed icon font and that the drawn pictures
 * have the right colour, place, size and pixel ratio. The SymbolGlyphs table is compared with the
 * list of names in the test data, with the characters the font supports and with the icon names
 * its package ships. Drawing is judged from pixels, mostly by the alpha of a picture brought to
 * plain ARGB32. The last tests compare whole images instead, between two threads and between two
 * faces loaded from the same file. They all lean on the font package being installed on the
 * machine.
 */
#include "support/TestEnvironment.h"
#include "core/l10n/SymbolGlyphs.h"
#include "ui/theme/SymbolFont.h"
#include "ui/theme/SymbolIcon.h"

#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <thread>

using namespace kestrum;

namespace {

// A file that cannot be opened gives an empty list. The caller asks for more than 150 names, so
// this fails there instead of letting a loop over nothing pass.
QStringList usedSymbolNames()
{
    QFile file(test::testDataPath("l10n/symbol-names.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList names;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !name.startsWith('#'))
            names << name;
    }
    return names;
}

// The conversion matters to the colour checks: ARGB32 keeps colour unmultiplied by alpha, so a
// half covered edge pixel still reads as the requested colour.
QImage render(const QString& symbol, int size, const QColor& color)
{
    return SymbolIcon::pixmap(symbol, size, color).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Unites one-pixel squares, starting from a null rectangle, which leaves the other operand as it
// is. Without ink the result stays null and isEmpty() is true. Even alpha 1 counts as ink, so
// faint edges widen the box.
QRect inkBounds(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(SymbolIconTest, TheInstalledFontIsLoaded)
{
    ASSERT_TRUE(QFile::exists(SymbolFont::installedPath()))
        << "install fonts-material-design-icons-iconfont";
    EXPECT_TRUE(SymbolFont::isAvailable());
    EXPECT_EQ(SymbolFont::family(), "Material Icons");
}

TEST(SymbolIconTest, EverySymbolTheApplicationUsesHasAGlyphInTheFont)
{
    const QStringList names = usedSymbolNames();
    ASSERT_GT(names.size(), 150);
    // The size is of no weight here, since the characters a font supports do not depend on it.
    const QRawFont raw(SymbolFont::installedPath(), 24);
    ASSERT_TRUE(raw.isValid());
    for (const QString& name : names) {
        const std::optional<char32_t> cp = SymbolGlyphs::codepoint(name);
        ASSERT_TRUE(cp.has_value()) << "no glyph for " << name.toStdString();
        EXPECT_TRUE(raw.supportsCharacter(*cp)) << name.toStdString();
    }
    // And the table holds nothing nobody uses.
    const QStringList table = SymbolGlyphs::symbols();
    // Comparing sets leaves the order of the names, and names listed twice, out of the result.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), QSet<QString>(table.begin(), table.end()));
}

TEST(SymbolIconTest, CodePointsAgreeWithTheFontPackagesIconNames)
{
    // The package lists every icon name with its code point.
    QFile file("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, char32_t> codepoints;
    // Takes entries such as "some_icon": e12f, and captures some_icon and e12f, which is then read
    // as the hexadecimal number 0xe12f.
    static const QRegularExpression entry(R"re("([a-z0-9_]+)":\s*([0-9a-f]+),)re");
    auto it = entry.globalMatch(QString::fromUtf8(file.readAll()));
    while (it.hasNext()) {
        const auto m = it.next();
        codepoints.insert(m.captured(1), char32_t(m.captured(2).toUInt(nullptr, 16)));
    }
    // Guards against a pattern that no longer fits the file: a handful of matches would otherwise
    // only show up as missing icons.
    ASSERT_GT(codepoints.size(), 2000);
    for (const QString& symbol : SymbolGlyphs::symbols()) {
        const QString material = SymbolGlyphs::materialName(symbol);
        // The presence of the name is settled first, because value() gives 0 for a missing key and
        // the comparison below would then report a wrong code point.
        ASSERT_TRUE(codepoints.contains(material)) << material.toStdString();
        EXPECT_EQ(codepoints.value(material), *SymbolGlyphs::codepoint(symbol)) << symbol.toStdString();
    }
}

TEST(SymbolIconTest, EachGlyphDrawsInTheRequestedColourAndDistinctIconsDiffer)
{
    const QColor colour(200, 30, 60);
    // Keyed by the font's icon name, not by the symbol: two symbols that share an icon draw alike,
    // and must count as one picture.
    QHash<QString, QByteArray> pictureOfMaterial;
    for (const QString& symbol : SymbolGlyphs::symbols()) {
        const QImage image = render(symbol, 48, colour);
        ASSERT_EQ(image.size(), QSize(48, 48));
        int inked = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                const QRgb p = image.pixel(x, y);
                // Faint pixels are skipped because colour stored multiplied by alpha comes back
                // coarsely. At alpha 128 one stored step is about two steps of colour, still
                // within the tolerance of 3; at alpha 10 it would be about 25.
                if (qAlpha(p) < 128)
                    continue;
                ++inked;
                // Edges are blended in alpha only: the colour stays.
                EXPECT_NEAR(qRed(p), 200, 3) << symbol.toStdString();
                EXPECT_NEAR(qGreen(p), 30, 3) << symbol.toStdString();
                EXPECT_NEAR(qBlue(p), 60, 3) << symbol.toStdString();
            }
        }
        EXPECT_GT(inked, 30) << symbol.toStdString();
        // QByteArray copies the pixels, so they outlive the image of this round. A row is 48 * 4 =
        // 192 bytes with no padding, so equal bytes mean equal pictures.
        pictureOfMaterial.insert(SymbolGlyphs::materialName(symbol),
                                 QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes())));
    }
    const QList<QByteArray> pictures = pictureOfMaterial.values();
    // Two different icons that draw the same picture, for instance both blank, make the set
    // smaller than the hash.
    EXPECT_EQ(QSet<QByteArray>(pictures.begin(), pictures.end()).size(), pictureOfMaterial.size());
}

TEST(SymbolIconTest, TheDiagonalLineIsTurned)
{
    const QImage image = render("line.diagonal", 48, Qt::black);
    const QRect ink = inkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    // A horizontal rule turned by 45 degrees: as tall as it is wide, rising
    // to the right.
    EXPECT_NEAR(ink.width(), ink.height(), 2);
    EXPECT_GT(ink.height(), 20);
    // The two probes tell a rising line from a falling one: ink near the top right corner, none
    // near the top left. right() is the last inked column itself, so the steps go inwards from
    // there.
    EXPECT_GT(qAlpha(image.pixel(ink.right() - 3, ink.top() + 3)), 128);
    EXPECT_EQ(qAlpha(image.pixel(ink.left() + 2, ink.top() + 2)), 0);
}

TEST(SymbolIconTest, GlyphsSitCentredInTheirSquare)
{
    // The ring is symmetric: its ink is centred when the em square is.
    const QImage image = render("circle", 48, Qt::black);
    const QRect ink = inkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    // center() is a whole pixel index, and half a pixel more is the middle of that pixel. Ink in
    // columns 4 to 43 gives 23, hence 23.5, which is within 1 of the true middle 24.
    EXPECT_NEAR(ink.center().x() + 0.5, 24.0, 1.0);
    EXPECT_NEAR(ink.center().y() + 0.5, 24.0, 1.0);
    EXPECT_GT(ink.width(), 30); // fills most of the square
}

TEST(SymbolIconTest, UnknownSymbolsDrawNothing)
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EXPECT_FALSE(SymbolIcon::paint(painter, QRectF(0, 0, 24, 24), "no.such.symbol", Qt::black));
    // A name that looks like a path is just another unknown symbol: nothing is drawn and the
    // result is false.
    EXPECT_FALSE(SymbolIcon::paint(painter, QRectF(0, 0, 24, 24), "../../etc/passwd", Qt::black));
    // The painter is ended before the image is read, so that nothing is still being painted on it.
    painter.end();
    EXPECT_TRUE(inkBounds(image).isEmpty());
    EXPECT_TRUE(SymbolIcon::icon("no.such.symbol", Qt::black).isNull());
}

TEST(SymbolIconTest, IconsDrawAtTheAskedPixelRatio)
{
    const QIcon icon = SymbolIcon::icon("heart.fill", Qt::red);
    ASSERT_FALSE(icon.isNull());
    // The size asked for is in logical pixels: 16 at ratio 2 makes 32 device pixels, and the
    // pixmap carries the ratio so that it is still laid out as 16.
    const QPixmap pm = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(pm.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), 2.0);
    EXPECT_FALSE(inkBounds(pm.toImage().convertToFormat(QImage::Format_ARGB32)).isEmpty());

    const QImage normal = icon.pixmap(QSize(24, 24), 1.0, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage disabled = icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    // The highest alpha is that of a fully covered pixel, so it shows the opacity of the whole
    // icon, free of the blended edges.
    int strongest = 0, strongestDisabled = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            strongest = qMax(strongest, qAlpha(normal.pixel(x, y)));
            strongestDisabled = qMax(strongestDisabled, qAlpha(disabled.pixel(x, y)));
        }
    EXPECT_EQ(strongest, 255);
    // 255 * 0.4 = 102.
    EXPECT_NEAR(strongestDisabled, 102, 2); // faded to 40 %
}

TEST(SymbolIconTest, PixmapsHonourTheDevicePixelRatio)
{
    // 20 logical pixels at 1.5 make 30 device pixels.
    const QPixmap pm = SymbolIcon::pixmap("globe", 20, Qt::black, 1.5);
    EXPECT_EQ(pm.size(), QSize(30, 30));
    EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), 1.5);
    const QRect ink = inkBounds(pm.toImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_GT(ink.width(), 20); // drawn at 30 device pixels, not 20
}

} // namespace

TEST(SymbolIconTest, AWorkerThreadDrawsTheSameGlyphsAsTheMainThread)
{
    // Each thread holds its own copy of the font: the pictures agree.
    const QStringList symbols{"circle", "line.diagonal", "square.stack.3d.up", "magnifyingglass"};
    for (const int size : {16, 24, 48}) {
        for (const QString& symbol : symbols) {
            // Paints on a QImage, which a thread other than the GUI thread may do, whereas a
            // QPixmap belongs to the GUI thread. The same lambda runs on both sides, so only the
            // thread differs.
            const auto paintOnImage = [&] {
                QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                EXPECT_TRUE(SymbolIcon::paint(painter, QRectF(0, 0, size, size), symbol, Qt::black));
                painter.end();
                return image;
            };
            const QImage here = paintOnImage();
            QImage there;
            std::thread worker([&] { there = paintOnImage(); });
            // The join comes before the picture is read; that order is what lets the worker write
            // to it without a lock.
            worker.join();
            // Two blank pictures would be equal too, so ink is asked for first.
            EXPECT_FALSE(inkBounds(here.convertToFormat(QImage::Format_ARGB32)).isEmpty()) << symbol.toStdString();
            EXPECT_EQ(here, there) << symbol.toStdString() << " at " << size;
        }
    }
}

TEST(SymbolIconTest, EverySizeDrawsAsTheFileParsedAtThatSize)
{
    // Sizes share one parsed face: each must draw what a face of its own would.
    QFile file(SymbolFont::installedPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const std::optional<char32_t> cp = SymbolGlyphs::codepoint(QStringLiteral("magnifyingglass"));
    ASSERT_TRUE(cp);
    // Going through UCS-4 also suits a code point above 0xFFFF, which takes two QChars.
    const QString text = QString::fromUcs4(&*cp, 1);
    const auto draw = [&](const QRawFont& font, int size) {
        // The image is twice the glyph size on each side, to leave room for ink outside the em
        // square. For size 16 it is 32 by 32, with the glyph's origin at (8, 24).
        QImage image(size * 2, size * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(font.glyphIndexesForString(text));
        run.setPositions({QPointF(0, 0)});
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(Qt::black);
        painter.drawGlyphRun(QPointF(size / 2.0, size * 1.5), run);
        return image;
    };
    for (const int size : {9, 13, 16, 22, 48}) {
        const QRawFont shared = SymbolFont::rawFont(size);
        QRawFont own;
        own.loadFromData(data, size, QFont::PreferNoHinting);
        ASSERT_TRUE(shared.isValid());
        ASSERT_TRUE(own.isValid());
        EXPECT_EQ(shared.pixelSize(), size);
        const QList<quint32> glyphs = own.glyphIndexesForString(text);
        // The glyph indexes come from one face and are used with both, which holds because both
        // are loaded from the same font file.
        EXPECT_EQ(shared.advancesForGlyphIndexes(glyphs), own.advancesForGlyphIndexes(glyphs)) << size;
        EXPECT_EQ(shared.ascent(), own.ascent()) << size;
        const QImage mine = draw(shared, size);
        EXPECT_FALSE(inkBounds(mine.convertToFormat(QImage::Format_ARGB32)).isEmpty()) << size;
        EXPECT_EQ(mine, draw(own, size)) << size;
    }
}
