#include "MarkdownConversion.h"

#include "InlineMarkScanner.h"
#include "MarkdownSourceMarks.h"

#include <QFont>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace kestrum::MarkdownConversion {

namespace {

using namespace MarkdownSourceMarks;

// One pair of markers around consecutive runs. Tokens are told apart by their
// id; the styles the user added have fixed negative keys.
struct Wrapper {
    int key;
    QString open;
    QString close;
};

constexpr int userStrike = -1;
constexpr int userItalic = -2;
constexpr int userBold = -3;

bool isBold(const QTextCharFormat& format)
{
    return format.fontWeight() >= QFont::DemiBold;
}

bool tokenStillShown(const QTextCharFormat& format, InlineMarkKind kind)
{
    switch (kind) {
    case InlineMarkKind::bold: return isBold(format);
    case InlineMarkKind::italic: return format.fontItalic();
    case InlineMarkKind::strikethrough: return format.fontStrikeOut();
    case InlineMarkKind::code: return true;
    }
    return true;
}

// The markers around a run, outermost first.
QList<Wrapper> wrappersOf(const QTextCharFormat& format, bool inHeading)
{
    std::optional<InlineMarkKind> token;
    if (format.hasProperty(tokenId)) {
        const auto kind = InlineMarkKind(format.intProperty(tokenKind));
        if (tokenStillShown(format, kind))
            token = kind;
    }
    QList<Wrapper> result;
    if (format.fontStrikeOut() && token != InlineMarkKind::strikethrough)
        result.append({userStrike, QStringLiteral("~~"), QStringLiteral("~~")});
    if (format.fontItalic() && token != InlineMarkKind::italic)
        result.append({userItalic, QStringLiteral("*"), QStringLiteral("*")});
    // A heading's text is bold by being a heading.
    if (isBold(format) && !inHeading && token != InlineMarkKind::bold)
        result.append({userBold, QStringLiteral("**"), QStringLiteral("**")});
    if (token)
        result.append({format.intProperty(tokenId), format.stringProperty(tokenOpen),
                       format.stringProperty(tokenClose)});
    return result;
}

// Writes the runs of one block, opening and closing markers only where the
// set of markers changes, so a token split by an edit keeps one pair.
class LineWriter {
public:
    explicit LineWriter(QString& out) : m_out(out) {}

    void literal(const QString& text)
    {
        closeFrom(0);
        m_out += text;
    }

    void run(const QString& text, const QList<Wrapper>& wrappers)
    {
        qsizetype common = 0;
        while (common < m_open.size() && common < wrappers.size() && m_open[common].key == wrappers[common].key)
            ++common;
        closeFrom(common);
        for (qsizetype i = common; i < wrappers.size(); ++i) {
            m_out += wrappers[i].open;
            m_open.append(wrappers[i]);
        }
        m_out += text;
    }

    void finish() { closeFrom(0); }

private:
    void closeFrom(qsizetype depth)
    {
        while (m_open.size() > depth)
            m_out += m_open.takeLast().close;
    }

    QString& m_out;
    QList<Wrapper> m_open;
};

// A drawn bullet, quote mark or rule and whatever was typed into it. The
// glyphs still there (matched in the order they were drawn) are written as
// their source, once, where the first of them stands, while one that is not
// a blank is left; text typed before, inside or after them is written as
// typed. A glyph itself is never written.
void writeDrawnRun(LineWriter& writer, const QString& text, const QString& shown, const QString& source)
{
    QString typed;
    qsizetype next = 0;
    qsizetype sourceAt = -1;
    for (const QChar c : text) {
        if (next < shown.size() && c == shown[next]) {
            ++next;
            if (sourceAt < 0 && !c.isSpace())
                sourceAt = typed.size();
            continue;
        }
        typed += c;
    }
    if (sourceAt < 0) {
        if (!typed.isEmpty())
            writer.literal(typed);
        return;
    }
    writer.literal(typed.left(sourceAt) + source + typed.mid(sourceAt));
}

void writeBlockText(QString& out, const QTextBlock& block)
{
    const bool inHeading = block.blockFormat().intProperty(headingLevel) > 0;
    LineWriter writer(out);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        QString text = fragment.text();
        const QTextCharFormat format = fragment.charFormat();
        if (format.hasProperty(standsFor)) {
            writeDrawnRun(writer, text, format.stringProperty(shownAs), format.stringProperty(standsFor));
            continue;
        }
        if (format.hasProperty(keptCharacter)) {
            // Text typed right after such a character shares its format.
            const QString kept = format.stringProperty(keptCharacter);
            if (kept.size() == 1)
                text.replace(QChar::LineSeparator, kept.front());
        }
        writer.run(text, wrappersOf(format, inHeading));
    }
    writer.finish();
}

int lineIdOf(const QTextBlock& block)
{
    return block.blockFormat().intProperty(lineId);
}

} // namespace

QString attributedToMarkdown(const QTextDocument& document)
{
    QString out;
    QList<QTextBlock> blocks;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        blocks.append(b);

    for (qsizetype i = 0; i < blocks.size();) {
        // A source line and the blocks Return split off it share its id.
        const int id = lineIdOf(blocks[i]);
        qsizetype end = i + 1;
        while (id != 0 && end < blocks.size() && lineIdOf(blocks[end]) == id)
            ++end;
        const QTextBlockFormat first = blocks[i].blockFormat();
        qsizetype from = i;
        // The blank line drawn above a heading is not in the text.
        if (first.boolProperty(syntheticLine) && blocks[i].text().isEmpty())
            ++from;
        // The heading marks go to the first block that still has text.
        qsizetype prefixAt = from;
        while (prefixAt < end - 1 && blocks[prefixAt].text().isEmpty())
            ++prefixAt;
        for (qsizetype k = from; k < end; ++k) {
            const QTextBlockFormat format = blocks[k].blockFormat();
            if (k == prefixAt)
                out += format.stringProperty(linePrefix);
            writeBlockText(out, blocks[k]);
            if (k == end - 1)
                out += format.stringProperty(lineSuffix);
            if (k == blocks.size() - 1)
                break; // the last line has no terminator
            const bool ownEnd = k == end - 1 && format.hasProperty(lineEnd);
            out += ownEnd ? format.stringProperty(lineEnd) : QStringLiteral("\n");
        }
        i = end;
    }
    return out;
}

} // namespace kestrum::MarkdownConversion
