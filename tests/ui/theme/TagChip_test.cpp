/*
 * Checks how a tag chip is painted, which part of its name it shows and how it acts with and
 * without an action. Painting is read from pixels of the chip rendered on white, after the chip is
 * given its size hint, as no layout does so here. The name tests narrow and widen one chip and
 * follow shownName() through changes of width, name and font. With an action the chip takes focus,
 * clicks and keys; without one it lets the mouse through.
 */
#include "ui/theme/TagChip.h"
#include "support/WidgetRender.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Red is 0 here, so the red channel alone tells the fill from white text, and text in this colour
// from the pale tint.
const QColor kBlue(0, 122, 255);

// Pixels of the text area, i.e. between the paddings.
QList<QColor> textAreaPixels(const QImage& image, const TagChip& chip)
{
    QList<QColor> out;
    // The paddings are fractional and are cut to whole pixels, so up to one column of padding may
    // be counted in on each side.
    const int left = int(chip.hPadding());
    const int right = image.width() - int(chip.hPadding());
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < right; ++x)
            out << image.pixelColor(x, y);
    return out;
}

TEST(TagChipTest, ActiveChipIsFilledWithWhiteText)
{
    TagChip chip("design", kBlue);
    chip.setActive(true);
    chip.resize(chip.sizeHint());
    const QImage img = test::renderOnWhite(chip);

    // Inside the capsule, in the right padding: the colour itself.
    const QColor fill = img.pixelColor(img.width() - int(chip.hPadding()) / 2 - 2, img.height() / 2);
    EXPECT_EQ(fill, kBlue);
    // Only nearly white pixels count, not the blended edges of the letters. The fill has red 0 and
    // cannot be among them.
    int white = 0;
    for (const QColor& c : textAreaPixels(img, chip))
        white += (c.red() > 230 && c.green() > 230 && c.blue() > 230) ? 1 : 0;
    EXPECT_GT(white, 10);
}

TEST(TagChipTest, InactiveChipIsTintedWithColouredText)
{
    TagChip chip("design", kBlue);
    chip.resize(chip.sizeHint());
    const QImage img = test::renderOnWhite(chip);

    // 10 % of the colour over white.
    const QColor fill = img.pixelColor(img.width() - int(chip.hPadding()) / 2 - 2, img.height() / 2);
    // Red is 255 * 0.9 = 229.5 and green below is 229.5 + 12.2 = 241.7; the tolerance covers
    // rounding to whole values. Blue is 255 in both colours and stays there.
    EXPECT_NEAR(fill.red(), 255 * 0.9 + 0 * 0.1, 1.5);
    EXPECT_NEAR(fill.green(), 255 * 0.9 + 122 * 0.1, 1.5);
    EXPECT_NEAR(fill.blue(), 255, 1.5);
    // The tint has red near 230, so a red below 40 can only come from the text.
    int coloured = 0;
    for (const QColor& c : textAreaPixels(img, chip))
        coloured += (c.red() < 40 && c.blue() > 220) ? 1 : 0;
    EXPECT_GT(coloured, 10);
    // Corners lie outside the capsule.
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white));
}

TEST(TagChipTest, LongNameStaysOnOneLineAndEndsInAnEllipsis)
{
    // 21 characters eight times make 168, far more than 120 pixels can hold.
    const QString longName = QString("a-very-long-tag-name-").repeated(8);
    TagChip chip(longName, kBlue);
    chip.setActive(true);
    TagChip shortChip("x", kBlue);
    EXPECT_EQ(chip.sizeHint().height(), shortChip.sizeHint().height());

    chip.resize(chip.sizeHint());
    EXPECT_EQ(chip.shownName(), longName);

    chip.resize(120, chip.sizeHint().height());
    const QString shown = chip.shownName();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its last character, the ellipsis, what is shown must be the beginning of the name:
    // the cut is at the end, not in the middle.
    EXPECT_TRUE(longName.startsWith(shown.chopped(1)));
    EXPECT_LT(shown.size(), longName.size());
    // What it shows follows its width, its name and its font.
    chip.resize(chip.sizeHint());
    EXPECT_EQ(chip.shownName(), longName);
    chip.resize(120, chip.sizeHint().height());
    EXPECT_EQ(chip.shownName(), shown);
    chip.setName("short");
    EXPECT_EQ(chip.shownName(), "short");
    chip.setName(longName);
    EXPECT_EQ(chip.shownName(), shown);
    QFont larger = chip.font();
    // QFontInfo gives the pixel size really in use; QFont::pixelSize() is -1 for a font set in
    // points.
    larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
    chip.setFont(larger);
    EXPECT_TRUE(chip.shownName().endsWith(QChar(0x2026)));
    EXPECT_LT(chip.shownName().size(), shown.size());
    // An empty QFont drops the doubled size, so the pixels below are checked with the usual font.
    chip.setFont(QFont());
    chip.resize(120, chip.sizeHint().height());

    // No text runs into the right padding (rows clear of the rounded end).
    const QImage img = test::renderOnWhite(chip);
    // Seven rows around the middle are read, and the last three columns are left out. The chip is
    // active, so its text is white and any trace of a letter breaks the exact match with the fill.
    for (int y = img.height() / 2 - 3; y <= img.height() / 2 + 3; ++y)
        for (int x = 120 - int(chip.hPadding()) + 1; x < 120 - 3; ++x)
            EXPECT_EQ(img.pixelColor(x, y), kBlue) << x << "," << y;
}

TEST(TagChipTest, NameIsShownAsPlainText)
{
    TagChip chip("<b>R&D</b>", kBlue);
    chip.resize(chip.sizeHint());
    EXPECT_EQ(chip.shownName(), "<b>R&D</b>");
    EXPECT_TRUE(chip.shortcut().isEmpty()); // no mnemonic from "&"
}

TEST(TagChipTest, WithAnActionItIsAButton)
{
    int runs = 0;
    TagChip chip("work", kBlue);
    chip.setAction([&] { ++runs; });
    chip.resize(chip.sizeHint());
    EXPECT_EQ(chip.accessibleName(), "work");
    EXPECT_EQ(chip.focusPolicy(), Qt::StrongFocus);

    QTest::mouseClick(&chip, Qt::LeftButton, {}, chip.rect().center());
    EXPECT_EQ(runs, 1);
    // The key test needs no mouse: Space on the focused chip runs the same action, which brings
    // the count from 1 to 2.
    chip.setFocus();
    QTest::keyClick(&chip, Qt::Key_Space);
    EXPECT_EQ(runs, 2);

    // A name set for accessibility replaces the tag's own name, which served until then.
    chip.setAccessibilityName(QStringLiteral("Filter by work"));
    EXPECT_EQ(chip.accessibleName(), "Filter by work");
}

TEST(TagChipTest, WithoutAnActionItIsOnlyAPicture)
{
    TagChip chip("work", kBlue);
    // Without an action the name is not exposed, even when one is set.
    chip.setAccessibilityName(QStringLiteral("ignored"));
    EXPECT_FALSE(chip.hasAction());
    EXPECT_TRUE(chip.accessibleName().isEmpty());
    EXPECT_EQ(chip.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(chip.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(TagChipTest, PaddingGrowsTheChip)
{
    TagChip chip("work", kBlue);
    const QSize before = chip.sizeHint();
    chip.setPadding(chip.hPadding() + 5, chip.vPadding() + 3);
    // Padding counts on both sides: 2 * 5 = 10 in width and 2 * 3 = 6 in height.
    EXPECT_EQ(chip.sizeHint(), before + QSize(10, 6));
}

} // namespace
