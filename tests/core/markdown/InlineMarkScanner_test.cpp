/*
 * Checks the inline mark scanner against hand-written examples and against a regular expression
 * that states the same grammar. marksOf drains a scanner and marksByRegex runs the expression;
 * both produce "kind:token" strings in text order, so their lists can be compared directly. The
 * random test relies on this to compare the two on thousands of short texts, while two further
 * tests cover UTF-16 offsets and ill-formed text.
 */
#include "core/markdown/InlineMarkScanner.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>

using kestrum::InlineMark;
using kestrum::InlineMarkKind;
using kestrum::InlineMarkScanner;

namespace {

// "kind:token" for every mark, in order.
QStringList marksOf(const QString& text)
{
    QStringList out;
    InlineMarkScanner scanner(text);
    while (std::optional<InlineMark> m = scanner.next()) {
        // Indexed by the enum's numeric value, so the order here must follow that of
        // InlineMarkKind.
        static const char* names[] = {"bold", "strike", "code", "italic"};
        const QString token = text.mid(m->start, m->length);
        const QString inner = text.mid(m->innerStart, m->innerLength);
        EXPECT_TRUE(token.contains(inner));
        out << QStringLiteral("%1:%2").arg(QLatin1String(names[int(m->kind)]), token);
    }
    return out;
}

// The grammar as a regular expression, each alternative in its own group so
// the matched kind can be read back.
QStringList marksByRegex(const QString& text)
{
    // \x60 is the backtick. The text inside a mark must be non-empty and may hold neither its own
    // delimiter character nor a line break.
    static const QRegularExpression grammar(
        QStringLiteral("(\\*\\*[^*\\n]+\\*\\*)|(~~[^~\\n]+~~)|(\\x60[^\\x60\\n]+\\x60)|(\\*[^*\\n]+\\*)"));
    QStringList out;
    static const char* names[] = {"", "bold", "strike", "code", "italic"};
    auto it = grammar.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Groups that took no part in the match report a start of -1, so the one with a real start
        // names the kind.
        for (int g = 1; g <= 4; ++g) {
            if (m.capturedStart(g) >= 0) {
                out << QStringLiteral("%1:%2").arg(QLatin1String(names[g]), m.captured(g));
                break;
            }
        }
    }
    return out;
}

} // namespace

TEST(InlineMarkScanner, ExamplesOfTheGrammar)
{
    struct Case {
        const char* text;
        QStringList marks;
    };
    // Matches are leftmost and do not overlap. In "***x***" bold cannot start at offset 0, where a
    // third star follows, so it starts at 1 and the last star is left over. In "**a *b* c**" the
    // single stars inside rule out bold, so italic takes "*a *" from offset 1 and then "* c*".
    const Case cases[] = {
        {"**bold** and *it*", {"bold:**bold**", "italic:*it*"}},
        {"***x***", {"bold:**x**"}},
        {"**a *b* c**", {"italic:*a *", "italic:* c*"}},
        {"2*3*4", {"italic:*3*"}},
        {"snake_case", {}},
        {"`a*b*c`", {"code:`a*b*c`"}},
        {"**`x`**", {"bold:**`x`**"}},
        {"~~gone~~ ok", {"strike:~~gone~~"}},
        {"**", {}},
        {"``", {}},
        {"~~~~", {}},
        {"*", {}},
        {"~~a~b~~", {}},
        {"*a\nb*", {}},
        {"`x` `y`", {"code:`x`", "code:`y`"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marksOf(QString::fromUtf8(c.text)), c.marks) << c.text;
}

TEST(InlineMarkScanner, OffsetsAreUtf16Units)
{
    // The emoji takes units 0 and 1 and the space unit 2, so the star is at 3. Counting UTF-8
    // bytes would give 5, counting code points 2.
    const QString text = QString::fromUtf8("\xF0\x9F\x98\x80 *\xC3\xA9t\xC3\xA9*");
    InlineMarkScanner scanner(text);
    const std::optional<InlineMark> m = scanner.next();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start, 3); // the emoji is two code units
    EXPECT_EQ(text.mid(m->innerStart, m->innerLength), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    EXPECT_FALSE(scanner.next());
}

TEST(InlineMarkScanner, LoneSurrogatesDoNotStopTheMarks)
{
    // Half a surrogate pair cannot come from valid UTF-8, so it is appended as a single QChar.
    // QRegularExpression does not match ill-formed UTF-16, so the expected marks are written out
    // instead of taken from marksByRegex.
    QString text = QStringLiteral("x **b** ");
    text.append(QChar(0xD800));
    text.append(QStringLiteral(" *i*"));
    EXPECT_EQ(marksOf(text), (QStringList{"bold:**b**", "italic:*i*"}));
}

TEST(InlineMarkScanner, AgreesWithTheRegularExpressionOnRandomText)
{
    // The star is listed twice, which doubles its chance of being drawn and makes "**" and mixed
    // runs of stars more frequent.
    const QStringList alphabet{"*", "*", "~", "`", "a", " ", "\n", QString::fromUtf8("\xC3\xA9"),
                               QString::fromUtf8("\xF0\x9F\x98\x80")};
    // The fixed seed repeats the same texts on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text += alphabet[pick(random)];
        ASSERT_EQ(marksOf(text), marksByRegex(text)) << text.toStdString();
    }
}
