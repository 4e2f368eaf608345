/*
 * Checks that Markdown drawn into an editable QTextDocument can be written back as the same text,
 * and that an edit changes only what it touched. Tests follow one path: renderEditable fills a
 * document, a cursor or a MarkdownFormatting call may alter it, and attributedToMarkdown turns the
 * result back into a string to compare. The parameterised suite covers documents left alone; the
 * MarkdownEditing tests cover typing, deleting and toggling. Since the drawn text can differ from
 * the source, with glyphs for marks and added blank lines, cursor positions count drawn characters
 * and not source characters.
 */
#include "core/editor/MarkdownFormatting.h"
#include "core/markdown/MarkdownConversion.h"
#include "core/markdown/MarkdownStyle.h"
#include "core/markdown/MarkdownText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace kestrum {
namespace {

MarkdownStyle style()
{
    // Both fonts are then set by name, replacing whatever fromPalette picked.
    MarkdownStyle s = MarkdownStyle::fromPalette(QPalette());
    s.uiFont = QFont(QStringLiteral("DejaVu Sans"));
    s.monospacedFont = QFont(QStringLiteral("DejaVu Sans Mono"));
    return s;
}

QString roundTrip(const QString& text)
{
    // A fresh document per call, so no formats from an earlier text can leak into the result.
    QTextDocument document;
    MarkdownText::renderEditable(document, text, 13, style());
    return MarkdownConversion::attributedToMarkdown(document);
}

// A cursor selecting the first occurrence of `word` in the document's text.
QTextCursor select(QTextDocument& document, const QString& word)
{
    // The search runs over the drawn text, so `word` must be given without its marks: "word" finds
    // the bold run of `**word**`. A miss gives a cursor without a selection; the expectation
    // records that, but the calling test carries on.
    QTextCursor found = document.find(word);
    EXPECT_TRUE(found.hasSelection()) << word.toStdString();
    return found;
}

struct RoundTripCase {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    QString text;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, OpeningWithoutEditsGivesTheSameText)
{
    const QString text = GetParam().text;
    EXPECT_EQ(roundTrip(text), text);
}

// Near misses such as `-not an item`, `--` and `#### not a heading` stand beside real constructs,
// because both kinds must come back unchanged. The line-ending cases mix CRLF, lone CR and LF, so
// an ending has to be remembered line by line and not once per document. U+2029, U+FDD0 and U+FDD1
// are the characters QTextDocument itself uses for block ends and frame borders; as plain content
// they have to survive without being taken for structure.
INSTANTIATE_TEST_SUITE_P(
    Constructs, RoundTrip,
    ::testing::Values(
        RoundTripCase{"empty", QString()},
        RoundTripCase{"plain", QStringLiteral("just words\nand more")},
        RoundTripCase{"headings", QStringLiteral("intro\n# One\n## Two\n### Three\nbody")},
        RoundTripCase{"headingBlanks", QStringLiteral("#\tTabbed  \n##   spaced   \n#### not a heading")},
        RoundTripCase{"headingAfterBlank", QStringLiteral("para\n\n# Title\n\n\n## Next")},
        RoundTripCase{"emptyHeading", QStringLiteral("# \nx\n###\t")},
        RoundTripCase{"bullets", QStringLiteral("- dash item\n* star item\n-not an item\n*  two blanks")},
        RoundTripCase{"quotes", QStringLiteral("> quoted\n>tight\n>\n>> nested")},
        RoundTripCase{"rules", QStringLiteral("---\n-----\n") + QString(60, u'-') + QStringLiteral("\n--")},
        RoundTripCase{"code", QStringLiteral("run `make all` then `ls`")},
        RoundTripCase{"inline", QStringLiteral("**bold** *italic* ~~gone~~ and `code`")},
        RoundTripCase{"adjacentTokens", QStringLiteral("`a``b` **x** **y** *p**q*")},
        RoundTripCase{"nestedLooking", QStringLiteral("***both*** **a *b* c** ~~**x**~~ *`y`*")},
        RoundTripCase{"marksInHeading", QStringLiteral("## Hello **big** world ~~x~~")},
        RoundTripCase{"marksInItems", QStringLiteral("- **bold** item\n> *quote* `c`")},
        RoundTripCase{"unclosed", QStringLiteral("a * b ** c ~~ d ` e")},
        RoundTripCase{"crlf", QStringLiteral("line one\r\n# Head\r\n- item\r\n\r\nend\r\n")},
        RoundTripCase{"loneCr", QStringLiteral("a\rb\r\n\rc")},
        RoundTripCase{"trailingNewlines", QStringLiteral("text\n\n\n")},
        RoundTripCase{"leadingBlank", QStringLiteral("\n\n  indented\n\ttab")},
        RoundTripCase{"emoji", QStringLiteral("👍🏽 **ок** 👨‍👩‍👧 *é* ~~😀~~")},
        RoundTripCase{"htmlLooking", QStringLiteral("<b>x</b> <img src=\"file:///etc/passwd\"> &amp; <!-- c -->")},
        RoundTripCase{"unicodeScripts", QStringLiteral("# Заголовок\n- пункт\n> 引用\nمرحبا")},
        RoundTripCase{"documentBreaks", QStringLiteral("a\u2029b\uFDD0c\uFDD1d\u2029\u2029e\u2028f")},
        RoundTripCase{"documentBreaksInMarks",
                      QStringLiteral("# H\u2029x\n- **b\uFDD0c** `d\u2029e`\n> q\uFDD1\n\u2029")}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// The word is looked up again before the second toggle, and is still found as plain "word": the
// asterisks show up in the written text, not in the drawn one.
TEST(MarkdownEditing, BoldToggleWrapsTheWordAndASecondToggleRemovesIt)
{
    QTextDocument document;
    MarkdownText::renderEditable(document, QStringLiteral("make word bold"), 13, style());
    MarkdownFormatting::toggleBold(select(document, QStringLiteral("word")));
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), QStringLiteral("make **word** bold"));
    MarkdownFormatting::toggleBold(select(document, QStringLiteral("word")));
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), QStringLiteral("make word bold"));
}

// Only the token that was toggled may change. The neighbouring `__x__` has to keep its
// underscores; writing it in another bold notation would alter text nobody edited.
TEST(MarkdownEditing, UnboldingAStoredBoldTokenDropsItsMarks)
{
    QTextDocument document;
    MarkdownText::renderEditable(document, QStringLiteral("a __x__ **word** b"), 13, style());
    MarkdownFormatting::toggleBold(select(document, QStringLiteral("word")));
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), QStringLiteral("a __x__ word b"));
}

// The toggle works run by run and does not first make the whole selection bold. "one" loses its
// bold while " two", with its leading blank, gains it, hence `one** two**`.
TEST(MarkdownEditing, APartlyBoldSelectionFlipsEachRun)
{
    QTextDocument document;
    MarkdownText::renderEditable(document, QStringLiteral("**one** two"), 13, style());
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    MarkdownFormatting::toggleBold(all);
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), QStringLiteral("one** two**"));
}

// Three asterisks read the same whichever of bold and italic is inside, so the strikethrough marks
// are what make the nesting visible: they must enclose the asterisks. Removing the strikethrough
// must leave the other two formats as they were.
TEST(MarkdownEditing, BoldItalicAndStrikeNestBoldInnermost)
{
    QTextDocument document;
    MarkdownText::renderEditable(document, QStringLiteral("x word y"), 13, style());
    MarkdownFormatting::toggleBold(select(document, QStringLiteral("word")));
    MarkdownFormatting::toggleItalic(select(document, QStringLiteral("word")));
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), QStringLiteral("x ***word*** y"));
    MarkdownFormatting::toggleStrikethrough(select(document, QStringLiteral("word")));
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), QStringLiteral("x ~~***word***~~ y"));
    MarkdownFormatting::toggleStrikethrough(select(document, QStringLiteral("word")));
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), QStringLiteral("x ***word*** y"));
}

TEST(MarkdownEditing, StrikethroughWithoutSelectionChangesNothing)
{
    QTextDocument document;
    MarkdownText::renderEditable(document, QStringLiteral("abc"), 13, style());
    QTextCursor caret(&document);
    // A caret at the end has a position but no selection, which is the case being tested; no empty
    // `~~~~` pair may appear.
    caret.movePosition(QTextCursor::End);
    MarkdownFormatting::toggleStrikethrough(caret);
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), QStringLiteral("abc"));
}

TEST(MarkdownEditing, HeadingLevelsAreClampedAndWrittenAsTheirMarks)
{
    // Levels outside 1 to 3 go to the nearest bound: 0 is written as `# ` and 7 as `### `.
    const std::pair<int, QString> cases[] = {{0, "# "}, {1, "# "}, {2, "## "}, {3, "### "}, {7, "### "}};
    for (const auto& [level, marks] : cases) {
        QTextDocument document;
        MarkdownText::renderEditable(document, QStringLiteral("first\nTitle here\nlast"), 13, style());
        // Only "here" is selected, yet the marks are expected before "Title": a heading applies to
        // the whole line, and the lines around it stay as they are.
        MarkdownFormatting::applyHeading(select(document, QStringLiteral("here")), level, 13, style().uiFont);
        EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document),
                  QStringLiteral("first\n") + marks + QStringLiteral("Title here\nlast"))
            << level;
    }
}

// insertBlock gives the new block the format of the current one. That must not repeat the line's
// mark: `## ab cd` split before " cd" becomes `## ab` and ` cd`, with no second `## `. In the CRLF
// text the new break is a bare line feed, while the existing endings stay CRLF.
TEST(MarkdownEditing, ANewLineInsertsExactlyOneLineFeed)
{
    const QString cases[] = {QStringLiteral("ab cd"), QStringLiteral("## ab cd"), QStringLiteral("- ab cd"),
                             QStringLiteral("a\r\nab cd\r\nz")};
    for (const QString& text : cases) {
        QTextDocument document;
        MarkdownText::renderEditable(document, text, 13, style());
        QTextCursor at = document.find(QStringLiteral(" cd"));
        at.clearSelection();
        // find leaves the position at the end of the match, so going back the three characters of
        // " cd" puts the caret right behind "ab".
        at.setPosition(at.position() - 3);
        at.insertBlock();
        QString expected = text;
        expected.insert(text.indexOf(QStringLiteral(" cd")), u'\n');
        EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), expected) << text.toStdString();
    }
}

TEST(MarkdownEditing, TypingChangesOnlyWhatWasTyped)
{
    QTextDocument document;
    const QString text = QStringLiteral("# Head\r\n- item **b**\r\n---\r\ntail");
    MarkdownText::renderEditable(document, text, 13, style());
    QTextCursor bold = select(document, QStringLiteral("b"));
    // Clearing the selection keeps the caret behind the "b". Inserted text takes the format of the
    // character before it, so the X joins the bold run and gives `**bX**`.
    bold.clearSelection();
    bold.insertText(QStringLiteral("X"));
    QTextCursor tail = select(document, QStringLiteral("tail"));
    // The selection is still in place here, so the insertion replaces "tail" instead of adding to
    // it.
    tail.insertText(QStringLiteral("end"));
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document),
              QStringLiteral("# Head\r\n- item **bX**\r\n---\r\nend"));
}

TEST(MarkdownEditing, DeletingABulletMarkTurnsTheItemIntoText)
{
    QTextDocument document;
    MarkdownText::renderEditable(document, QStringLiteral("- item"), 13, style());
    QTextCursor marker(&document);
    // The drawn bullet mark takes three characters although its source `- ` has two, so three must
    // go. With the whole mark gone, the line is written without any `- `.
    marker.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 3);
    marker.removeSelectedText();
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), QStringLiteral("item"));
}

// Text typed before a drawn mark is written before its source, which turns `- item` into `x-
// item`. Text typed anywhere inside the mark is moved behind the complete source, so positions 1
// and 3 both give `- xitem`. Either way the source stays in one piece and the drawn glyphs are not
// written out. In the last case position 5 is the start of the second line: four letters of "para"
// and one block end.
TEST(MarkdownEditing, TypingIntoADrawnMarkWritesItsSourceNeverItsGlyphs)
{
    const struct {
        QString text;
        int at; // position in the document where one character is typed
        QString expected;
    } cases[] = {
        {QStringLiteral("- item"), 0, QStringLiteral("x- item")},
        {QStringLiteral("- item"), 1, QStringLiteral("- xitem")},
        {QStringLiteral("- item"), 3, QStringLiteral("- xitem")},
        {QStringLiteral("* item\r\nnext"), 0, QStringLiteral("x* item\r\nnext")},
        {QStringLiteral("> quote"), 0, QStringLiteral("x> quote")},
        {QStringLiteral("> quote"), 1, QStringLiteral("> xquote")},
        {QStringLiteral("-----"), 0, QStringLiteral("x-----")},
        {QStringLiteral("-----"), 2, QStringLiteral("-----x")},
        {QStringLiteral("para\n---\nend"), 5, QStringLiteral("para\nx---\nend")},
    };
    for (const auto& c : cases) {
        QTextDocument document;
        MarkdownText::renderEditable(document, c.text, 13, style());
        QTextCursor cursor(&document);
        cursor.setPosition(c.at);
        cursor.insertText(QStringLiteral("x"));
        EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), c.expected)
            << c.text.toStdString() << " at " << c.at;
    }
}

// Tries every caret position instead of chosen ones. The texts must not contain a Z themselves, as
// the check counts one Z, removes it and expects the source back. A heading below a paragraph
// would not fit this rule: typing into the blank line drawn above it also adds a line feed.
TEST(MarkdownEditing, OneCharacterTypedAnywhereIsTheOnlyChange)
{
    const QString texts[] = {QStringLiteral("- item\r\n> quote\n-----\n* b **c**\n>\nend"),
                             QStringLiteral("a\u2029b\n- x\uFDD0y\n> q\uFDD1")};
    for (const QString& text : texts) {
        QTextDocument probe;
        MarkdownText::renderEditable(probe, text, 13, style());
        // characterCount includes the final block end, behind which no caret can stand; taking one
        // off gives the last valid position, which the loop includes.
        const int length = probe.characterCount() - 1;
        for (int at = 0; at <= length; ++at) {
            QTextDocument document;
            MarkdownText::renderEditable(document, text, 13, style());
            QTextCursor cursor(&document);
            cursor.setPosition(at);
            cursor.insertText(QStringLiteral("Z"));
            QString written = MarkdownConversion::attributedToMarkdown(document);
            EXPECT_EQ(written.count(u'Z'), 1) << at;
            written.remove(u'Z');
            EXPECT_EQ(written, text) << "typed at " << at;
        }
    }
}

// Deletes the second character of each drawn mark. What remains of the mark still stands for the
// full source, so `- ` and `> ` are written whole; only removing the entire mark drops it.
TEST(MarkdownEditing, AMarkMissingABlankIsStillWrittenAsItsSource)
{
    QTextDocument document;
    MarkdownText::renderEditable(document, QStringLiteral("- item\n> q"), 13, style());
    for (int block : {0, 1}) {
        QTextCursor blank(document.findBlockByNumber(block));
        blank.movePosition(QTextCursor::NextCharacter);
        blank.deleteChar();
    }
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), QStringLiteral("- item\n> q"));
}

TEST(MarkdownEditing, DocumentBreakCharactersSurviveOtherEdits)
{
    const QString text = QStringLiteral("one\u2029two **b\uFDD0c** three\uFDD1");
    QTextDocument document;
    MarkdownText::renderEditable(document, text, 13, style());
    // One block proves that the U+2029 inside the text was not taken as a paragraph end.
    EXPECT_EQ(document.blockCount(), 1);
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("X"));
    QTextCursor two = select(document, QStringLiteral("two"));
    two.insertText(QStringLiteral("2"));
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document),
              QStringLiteral("one\u20292 **b\uFDD0c** three\uFDD1X"));
}

// The drawn blank line exists only on screen until something is typed into it. From then on it
// counts as a line of its own, with a line feed: `para`, `new`, `# Title`.
TEST(MarkdownEditing, TheBlankLineAboveAHeadingIsNotWrittenUnlessTypedIn)
{
    QTextDocument document;
    MarkdownText::renderEditable(document, QStringLiteral("para\n# Title"), 13, style());
    ASSERT_EQ(document.blockCount(), 3); // the blank line is drawn
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), QStringLiteral("para\n# Title"));
    QTextCursor blank(document.findBlockByNumber(1));
    blank.insertText(QStringLiteral("new"));
    EXPECT_EQ(MarkdownConversion::attributedToMarkdown(document), QStringLiteral("para\nnew\n# Title"));
}

TEST(MarkdownEditing, TheDisplayRenderingIsUnchangedByTheMarks)
{
    const QString text = QStringLiteral("para\n## Title **b**\n- item\n> q\n---");
    QTextDocument shown;
    QTextDocument editable;
    MarkdownText::render(shown, text, 13, style());
    MarkdownText::renderEditable(editable, text, 13, style());
    // Compares the characters only, not their formats. Marks kept for writing back must not add or
    // remove anything visible.
    EXPECT_EQ(editable.toPlainText(), shown.toPlainText());
}

} // namespace
} // namespace kestrum
