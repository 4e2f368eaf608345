/*
 * Draws a Python listing as an editor would show it, lets the Tesseract recognizer read the
 * picture and measures how many characters survive. pythonLines() feeds both render() and
 * expectedCode(), so the picture and the expected text change together. Before characterAccuracy()
 * compares the two, codeOf() strips gutter numbers from the reading. Each CodePage in the list at
 * the end becomes one test, and the tests share one recognizer.
 */
#include "core/capture/VisionImageAnalysisService.h"
#include "platform/tesseract/TesseractTextRecognizer.h"
#include "ReadingAccuracy.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

using namespace kestrum;
using kestrum::test::characterAccuracy;

namespace {

// A code editor as a screenshot shows it: monospaced lines at an editor's
// line height, indented, with blank lines, keywords in colour, optionally a
// gutter of line numbers, on a light or a dark theme.
struct CodePage {
    const char* name;
    // Chooses the languages offered to the recognizer; the picture does not depend on it.
    const char* interfaceLanguage;
    int pixelSize;
    double lineHeight; // times the pixel size
    bool dark;
    bool lineNumbers;
};

// The empty strings count as rows: render() gives them height and a line number, while
// expectedCode() drops them.
const QStringList& pythonLines()
{
    static const QStringList lines{
        "import csv",
        "from pathlib import Path",
        "",
        "",
        "def load_orders(path: Path) -> list[dict]:",
        "    \"\"\"Read the orders file and skip empty rows.\"\"\"",
        "    orders = []",
        "    with path.open(newline=\"\") as handle:",
        "        for row in csv.DictReader(handle):",
        "            if not row.get(\"id\"):",
        "                continue",
        "            row[\"total\"] = float(row[\"total\"])",
        "            orders.append(row)",
        "    return orders",
        "",
        "",
        "def monthly_totals(orders):",
        "    totals = {}",
        "    for order in orders:",
        "        month = order[\"date\"][:7]",
        "        totals[month] = totals.get(month, 0) + order[\"total\"]",
        "    return dict(sorted(totals.items()))",
        "",
        "",
        "if __name__ == \"__main__\":",
        "    print(monthly_totals(load_orders(Path(\"orders.csv\"))))",
    };
    return lines;
}

QImage render(const CodePage& page)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(page.pixelSize);
    const QFontMetrics metrics(font);
    // Rounds to whole pixels so that rows stay evenly spaced: 13 * 1.35 = 17.55 gives 18, and 14 *
    // 1.4 = 19.6 gives 20.
    const int lineHeight = int(std::lround(page.pixelSize * page.lineHeight));
    // Three digits of room are enough for the 26 lines of the listing; without numbers the gutter
    // takes no space at all.
    const int gutter = page.lineNumbers ? metrics.horizontalAdvance(QStringLiteral("000")) + 24 : 0;
    int width = 0;
    for (const QString& line : pythonLines())
        width = std::max(width, metrics.horizontalAdvance(line));
    // The code keeps 20 pixels free on its left and 40 on its right, and the page 20 above and
    // below. At a row height of 20 the 26 lines make 26 * 20 + 40 = 560 pixels.
    QImage image(gutter + width + 60, int(pythonLines().size()) * lineHeight + 40, QImage::Format_RGB32);
    const QColor ground = page.dark ? QColor(30, 31, 34) : QColor(255, 255, 255);
    const QColor ink = page.dark ? QColor(188, 190, 196) : QColor(36, 41, 47);
    const QColor keyword = page.dark ? QColor(207, 142, 109) : QColor(207, 34, 46);
    const QColor string = page.dark ? QColor(106, 171, 115) : QColor(10, 48, 105);
    const QColor number = page.dark ? QColor(110, 112, 118) : QColor(140, 149, 159);
    image.fill(ground);
    QPainter p(&image);
    p.setFont(font);
    // The branches are tried in order: quoted string, keyword, run of other signs, word. The word
    // boundaries keep the "for" in "format" from being cut off as a keyword. A docstring line
    // splits into a pair of quotes, the quoted sentence and another pair, so each piece starts
    // with a quote and takes the string colour.
    static const QRegularExpression token(
        QStringLiteral(R"(\"[^\"]*\"|\b(?:import|from|def|with|as|for|in|if|not|continue|return)\b|[^\"\w]+|\w+)"));
    for (int i = 0; i < pythonLines().size(); ++i) {
        // Centres the type in its row. With a row of 20, an ascent of 13 and a descent of 3 the
        // offset is 15, so the type covers 2 to 18 and leaves 2 pixels above and below.
        const int baseline = 20 + i * lineHeight + (lineHeight + metrics.ascent() - metrics.descent()) / 2;
        if (page.lineNumbers) {
            p.setPen(number);
            const QString n = QString::number(i + 1);
            // Numbers are right-aligned, 16 pixels short of the gutter's edge, so 9 and 10 line up
            // on their last digit.
            p.drawText(gutter - 16 - metrics.horizontalAdvance(n), baseline, n);
        }
        int x = gutter + 20;
        const QString& line = pythonLines()[i];
        for (auto it = token.globalMatch(line); it.hasNext();) {
            const QString part = it.next().captured();
            // front() needs a non-empty part, which holds because each branch of the pattern takes
            // at least one character.
            const bool isKeyword = part.front().isLetter() && part.size() > 1
                                   && QStringList{"import", "from", "def", "with", "as", "for", "in", "if", "not",
                                                  "continue", "return"}
                                          .contains(part);
            p.setPen(part.startsWith(u'"') ? string : isKeyword ? keyword : ink);
            p.drawText(x, baseline, part);
            // Spaces arrive as parts too, so moving x past them is what produces the indentation
            // and the gaps between words.
            x += metrics.horizontalAdvance(part);
        }
    }
    return image;
}

QString expectedCode()
{
    QStringList lines = pythonLines();
    // Blank rows have no characters to read, and keeping them would put doubled spaces into the
    // expected text.
    lines.removeAll(QString());
    return lines.join(QChar(u' '));
}

// The code the reading holds: the gutter's line numbers, which a reader may
// give apart from their lines or not at all, are no code.
QString codeOf(const QStringList& lines)
{
    // Takes a number at the start of a line together with the spaces around it, so "7 orders = []"
    // becomes "orders = []". No line of the listing begins with a digit, so code is not lost; a
    // number read as a line of its own becomes empty and is dropped.
    static const QRegularExpression number(QStringLiteral(R"(^\s*\d+\s*)"));
    QStringList code;
    for (QString line : lines) {
        line.remove(number);
        if (!line.isEmpty())
            code << line;
    }
    return code.join(QChar(u' '));
}

// GoogleTest finds this through the namespace of CodePage, so it has to stay beside the type;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const CodePage& page, std::ostream* os)
{
    *os << page.name;
}

class CodePageRecognition : public ::testing::TestWithParam<CodePage> {
protected:
    // The recognizer is built on first use and then shared by the tests of all six pages, so its
    // construction is not repeated.
    static const TesseractTextRecognizer& recognizer()
    {
        static const TesseractTextRecognizer instance;
        return instance;
    }
};

} // namespace

// Every line of a code page is read, indented, blank-separated and coloured
// as editors show code, in light and dark themes, as well as prose is.
TEST_P(CodePageRecognition, ReadsEveryLine)
{
    const CodePage& page = GetParam();
    const TextRecognition result = recognizer().recognize(
        render(page), VisionImageAnalysisService::recognitionLanguages(QString::fromLatin1(page.interfaceLanguage)));
    const QString text = result.lines.join(QChar(u'\n'));
    const double accuracy = characterAccuracy(expectedCode(), codeOf(result.lines));
    std::cout << page.name << ": " << accuracy << " in " << result.lines.size() << " lines\n";
    // Up to one character in twenty may be lost; on failure the whole reading is printed.
    EXPECT_GE(accuracy, 0.95) << text.toStdString();
    // Code is Latin: no line comes back in another script's look-alikes.
    for (const QString& line : result.lines) {
        // Digits, spaces and brackets belong to no single script, so only letters are tested. A
        // Cyrillic о in place of a Latin o looks the same in the output but fails here, which
        // matters most for the page read with Russian settings.
        for (const QChar c : line)
            EXPECT_FALSE(c.isLetter() && c.script() != QChar::Script_Latin) << line.toStdString();
    }
    EXPECT_EQ(result.script, QStringLiteral("Latin"));
}

// The pages range from a 15-pixel row (12 * 1.25) to a 24-pixel one (16 * 1.5). Their names become
// part of the test names, so each must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Pages, CodePageRecognition,
    ::testing::Values(CodePage{"Light14", "en", 14, 1.4, false, false},
                      CodePage{"Dark14", "en", 14, 1.4, true, false},
                      CodePage{"Light13Numbers", "en", 13, 1.35, false, true},
                      CodePage{"Dark13Numbers", "en", 13, 1.35, true, true},
                      CodePage{"Light12Tight", "de", 12, 1.25, false, false},
                      CodePage{"Dark16RussianUser", "ru", 16, 1.5, true, true}),
    [](const ::testing::TestParamInfo<CodePage>& info) { return std::string(info.param.name); });
