/*
 * Checks how Markdown text becomes a formatted document, in the full variant (render) and in the
 * card preview (renderInline). The fixture's full and card helpers each render into a new document
 * and pass it to describe with the same style, so most tests are tables of input and expected
 * description. What a description cannot show, such as the font of an empty line, the undo state
 * or the font families, is read from the document directly.
 */
#include "DocumentDescription.h"
#include "core/markdown/MarkdownText.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using kestrum::MarkdownStyle;
namespace MarkdownText = kestrum::MarkdownText;
using kestrum::test::describe;

namespace {

struct Case {
    QString text;
    QString expected;
};

class MarkdownTextTest : public ::testing::Test {
protected:
    // Used both for rendering and for describing; with two different styles the colour names would
    // not be found.
    MarkdownStyle style = kestrum::test::distinctMarkdownStyle();

    QString full(const QString& text, qreal baseSize = 13)
    {
        // A new document for each call keeps formats left by one case from reaching the next.
        QTextDocument document;
        MarkdownText::render(document, text, baseSize, style);
        return describe(document, style);
    }

    QString card(const QString& text, qreal baseSize = 13)
    {
        QTextDocument document;
        MarkdownText::renderInline(document, text, baseSize, style);
        return describe(document, style);
    }
};

// U+2014 is the long dash that a rule line is drawn with.
QString dashes(int n)
{
    return QString(n, QChar(0x2014));
}

} // namespace

TEST_F(MarkdownTextTest, BlockLines)
{
    // Heading and bullet markers need a blank after them, and a tab will do for a heading; a
    // quote's ">" needs none. Only one quote level is taken off, so ">> x" keeps "> x". A rule is
    // a line of three or more hyphens and nothing else, which is why "--- " stays text, and its
    // length stops at 40: 50 hyphens give 40 dashes. At base size 13 the three heading levels add
    // 6, 4 and 2 pixels.
    const Case cases[] = {
        {"# Title", "[Title|19 B label]"},
        {"## Title", "[Title|17 B label]"},
        {"### Title", "[Title|15 B label]"},
        {"#### Title", "[#### Title|13 label]"},
        {"#Title", "[#Title|13 label]"},
        {"#hashtag", "[#hashtag|13 label]"},
        {"#\t Tabbed \t", "[Tabbed|19 B label]"},
        {"# ", ""},
        {"- item", u"{hang16}[\u2022  |13 secondary][item|13 label]"_s},
        {"* item", u"{hang16}[\u2022  |13 secondary][item|13 label]"_s},
        {"-item", "[-item|13 label]"},
        {"- - -", u"{hang16}[\u2022  |13 secondary][- -|13 label]"_s},
        {"---", "[" + dashes(3) + "|- tertiary]"},
        {"--", "[--|13 label]"},
        {QString(40, u'-'), "[" + dashes(40) + "|- tertiary]"},
        {QString(50, u'-'), "[" + dashes(40) + "|- tertiary]"},
        {"--- ", "[--- |13 label]"},
        {">", u"{hang14}[\u275D |13 secondary]"_s},
        {">quote", u"{hang14}[\u275D quote|13 secondary]"_s},
        {"> quote", u"{hang14}[\u275D quote|13 secondary]"_s},
        {">> x", u"{hang14}[\u275D > x|13 secondary]"_s},
        {"1. item", "[1. item|13 label]"},
        {"   indented", "[   indented|13 label]"},
        {"- **b** x", u"{hang16}[\u2022  |13 secondary][b|13 B label][ x|13 label]"_s},
        {"> *i*", u"{hang14}[\u275D |13 secondary][i|13 I secondary]"_s},
        // Inline marks of a heading use the heading font; code is one pixel smaller.
        {"# **B** and `c`", "[B and |19 B label][c|18 M label bg]"},
        {"## *it*", "[it|17 B I label]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(full(c.text), c.expected) << c.text.toStdString();
}

TEST_F(MarkdownTextTest, HeadingsGetOneBlankLineAbove)
{
    // The blank line is added only where none is there yet: "a\n# H" and "a\n\n# H" both end up as
    // three blocks. A heading on the first line gets none. A leading empty line does not count as
    // the blank, so "\n# H" has two empty blocks before the heading.
    const Case cases[] = {
        {"a\n# H", "[a|13 label]\n\n[H|19 B label]"},
        {"a\n\n# H", "[a|13 label]\n\n[H|19 B label]"},
        {"# H\nx", "[H|19 B label]\n[x|13 label]"},
        {"# A\n## B", "[A|19 B label]\n\n[B|17 B label]"},
        // An empty heading leaves the blank line, so the next heading adds none.
        {"a\n# \n# B", "[a|13 label]\n\n\n[B|19 B label]"},
        {"\n# H", "\n\n[H|19 B label]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(full(c.text), c.expected) << c.text.toStdString();
}

TEST_F(MarkdownTextTest, LineBreaks)
{
    // "\r\n" is one break and a lone "\r" is one too, so "\r\r\n" makes two breaks and three empty
    // blocks. The texts here must not contain the word "label", because the card's expectation is
    // made by replacing it.
    const Case cases[] = {
        {"", ""},
        {"x\n", "[x|13 label]\n"},
        {"a\r\nb\rc", "[a|13 label]\n[b|13 label]\n[c|13 label]"},
        {"\r\r\n", "\n\n"},
        {"a\n\nb", "[a|13 label]\n\n[b|13 label]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(full(c.text), c.expected) << c.text.toStdString();
        // The card preview splits lines the same way; its runs carry no colour.
        EXPECT_EQ(card(c.text), QString(c.expected).replace("label", "-")) << c.text.toStdString();
    }
}

TEST_F(MarkdownTextTest, EmptyLinesKeepTheBaseLineHeight)
{
    // An empty block has no fragment, so describe shows nothing of its font. The size is read from
    // the block's own character format, which gives an empty line its height.
    QTextDocument document;
    MarkdownText::render(document, "a\n\nb", 13, style);
    const QTextBlock empty = document.findBlockByNumber(1);
    ASSERT_TRUE(empty.isValid());
    EXPECT_TRUE(empty.text().isEmpty());
    EXPECT_EQ(empty.charFormat().font().pixelSize(), 13);
}

TEST_F(MarkdownTextTest, InlineMarksInBothVariants)
{
    struct Variants {
        QString text;
        QString full;
        QString card;
    };
    // Marks do not nest: in "**`x`**" the backticks stay as bold text. Code is one pixel smaller
    // with a background in the full variant, but keeps the base size and has no background on the
    // card.
    const Variants cases[] = {
        {"**bold** and *it*", "[bold|13 B label][ and |13 label][it|13 I label]", "[bold|13 B -][ and |13 -][it|13 I -]"},
        {"***x***", "[*|13 label][x|13 B label][*|13 label]", "[*|13 -][x|13 B -][*|13 -]"},
        {"**a *b* c**", "[*|13 label][a |13 I label][b|13 label][ c|13 I label][*|13 label]",
         "[*|13 -][a |13 I -][b|13 -][ c|13 I -][*|13 -]"},
        {"2*3*4", "[2|13 label][3|13 I label][4|13 label]", "[2|13 -][3|13 I -][4|13 -]"},
        {"snake_case", "[snake_case|13 label]", "[snake_case|13 -]"},
        {"`a*b*c`", "[a*b*c|12 M label bg]", "[a*b*c|13 M -]"},
        {"**`x`**", "[`x`|13 B label]", "[`x`|13 B -]"},
        {"~~gone~~", "[gone|13 S label]", "[gone|13 S -]"},
        {"**", "[**|13 label]", "[**|13 -]"},
        {"``", "[``|13 label]", "[``|13 -]"},
        {"~~~~", "[~~~~|13 label]", "[~~~~|13 -]"},
        {"*", "[*|13 label]", "[*|13 -]"},
        {"", "", ""},
    };
    for (const Variants& c : cases) {
        EXPECT_EQ(full(c.text), c.full) << c.text.toStdString();
        EXPECT_EQ(card(c.text), c.card) << c.text.toStdString();
    }
}

TEST_F(MarkdownTextTest, CardPreviewLines)
{
    // On the card only heading markers are taken off, and the heading keeps the base size.
    // Bullets, quotes and rules stay as typed.
    const Case cases[] = {
        {"## Title", "[Title|13 B -]"},
        {"#### Title", "[#### Title|13 -]"},
        {"- item", "[- item|13 -]"},
        // Leftmost match first: the bullet's "*" opens an italic span.
        {"* *item*", "[ |13 I -][item*|13 -]"},
        {"> q", "[> q|13 -]"},
        {"---", "[---|13 -]"},
        // A heading is all in the bold base font: code and italic lose their
        // own fonts, strikethrough stays.
        {"# `code` and *it* ~~s~~", "[code and it |13 B -][s|13 B S -]"},
        // No blank line before a card heading.
        {"a\n# H", "[a|13 -]\n[H|13 B -]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(card(c.text), c.expected) << c.text.toStdString();
}

TEST_F(MarkdownTextTest, SizesFollowTheBaseSize)
{
    // In the full variant the heading is 16 + 6 = 22 and code 16 - 1 = 15; on the card both stay
    // at the base size of 11.
    EXPECT_EQ(full("# H\n`c`", 16), "[H|22 B label]\n[c|15 M label bg]");
    EXPECT_EQ(card("# H\n`c`", 11), "[H|11 B -]\n[c|11 M -]");
    // Fonts hold whole pixels: 12.5 rounds to 13.
    EXPECT_EQ(full("x", 12.5), "[x|13 label]");
}

TEST_F(MarkdownTextTest, RenderingReplacesTheContentAndIsNotUndoable)
{
    // The document starts with content, so text that was appended instead of replaced would show.
    // Undo has to be enabled afterwards with no step to take back, so that undoing cannot return
    // "old text".
    QTextDocument document;
    document.setPlainText("old text");
    MarkdownText::render(document, "**new**", 13, style);
    EXPECT_EQ(document.toPlainText(), "new");
    EXPECT_TRUE(document.isUndoRedoEnabled());
    EXPECT_FALSE(document.isUndoAvailable());

    // Rendering again into the same document, now with the other variant, must replace the first
    // result too.
    MarkdownText::renderInline(document, "second", 13, style);
    EXPECT_EQ(document.toPlainText(), "second");
}

TEST_F(MarkdownTextTest, CodeUsesTheStyleFonts)
{
    // describe reports fixed pitch but not the family, so the families are read from the two
    // fragments, "a " and then "b".
    QTextDocument document;
    MarkdownText::render(document, "a `b`", 13, style);
    const QTextBlock block = document.firstBlock();
    auto it = block.begin();
    // Stops the test here if the fragment is absent, since an iterator at its end must not be
    // read.
    ASSERT_FALSE(it.atEnd());
    EXPECT_EQ(it.fragment().charFormat().fontFamilies().toStringList().value(0), style.uiFont.family());
    ++it;
    ASSERT_FALSE(it.atEnd());
    const QTextCharFormat code = it.fragment().charFormat();
    EXPECT_EQ(code.fontFamilies().toStringList().value(0), style.monospacedFont.family());
    // A description only says "bg", so the actual background colour is compared here.
    EXPECT_EQ(code.background().color(), style.codeBackground());
}
