#include "ui/theme/TextWidths.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace kestrum;

// The kept widths are the font's own, asked twice (the second from what
// was kept) and for fonts that differ only in weight or size: a width kept
// under another font's entry fails it.
TEST(TextWidthsTest, KeptWidthsAreEachFontsOwn)
{
    QFont regular;
    regular.setPixelSize(11);
    QFont bold = regular;
    bold.setWeight(QFont::Black);
    QFont larger = regular;
    larger.setPixelSize(15);
    // More fonts than the few recognised without their key, one differing
    // from another only in its letter spacing.
    QFont italic = regular;
    italic.setItalic(true);
    QFont spaced = regular;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    QFont smaller = regular;
    smaller.setPixelSize(8);
    const QString texts[] = {QStringLiteral("garden"), QStringLiteral("#"), QStringLiteral("Überraschung"),
                             QStringLiteral("путешествие"), QString()};
    for (int pass = 0; pass < 2; ++pass) {
        for (const QFont& font : {regular, bold, larger, italic, spaced, smaller}) {
            const QFontMetricsF metrics(font);
            EXPECT_EQ(TextWidths::height(font), metrics.height());
            for (const QString& text : texts) {
                SCOPED_TRACE(text.toStdString());
                EXPECT_EQ(TextWidths::advance(font, text), metrics.horizontalAdvance(text));
            }
        }
    }
    EXPECT_GT(TextWidths::advance(larger, texts[0]), TextWidths::advance(regular, texts[0]));
    EXPECT_GT(TextWidths::advance(spaced, texts[0]), TextWidths::advance(regular, texts[0]));
}
