/*
 * Turns a rendered rich text document into a plain string that tests can compare with a literal.
 * describe walks the blocks and then the fragments of each block, describeFormat spells out the
 * properties of one fragment, and colorName maps its foreground back to a name in the style passed
 * in. That style has to be the one the document was rendered with, otherwise the label colours
 * come out as hex values.
 */
#include "DocumentDescription.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace kestrum::test {

MarkdownStyle distinctMarkdownStyle()
{
    MarkdownStyle style = MarkdownStyle::fromPalette(QPalette());
    style.uiFont = QFont(QStringLiteral("DejaVu Sans"));
    style.monospacedFont = QFont(QStringLiteral("DejaVu Sans Mono"));
    style.label = QColor(10, 10, 10);
    style.secondaryLabel = QColor(20, 20, 20, 150);
    style.tertiaryLabel = QColor(30, 30, 30, 90);
    style.quaternaryLabel = QColor(40, 40, 40, 60);
    return style;
}

namespace {

QString colorName(const QTextCharFormat& format, const MarkdownStyle& style)
{
    // An unset foreground still yields a brush whose colour is black, so the property itself is
    // tested to tell "no colour" from black.
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return QStringLiteral("-");
    const QColor c = format.foreground().color();
    if (c == style.label)
        return QStringLiteral("label");
    if (c == style.secondaryLabel)
        return QStringLiteral("secondary");
    if (c == style.tertiaryLabel)
        return QStringLiteral("tertiary");
    // Other colours, the quaternary label among them, show as hex with alpha first: QColor(40, 40,
    // 40, 60) gives "#3c282828".
    return c.name(QColor::HexArgb);
}

QString describeFormat(const QTextCharFormat& format, const MarkdownStyle& style)
{
    QStringList parts;
    parts << (format.hasProperty(QTextFormat::FontPixelSize) ? QString::number(format.property(QTextFormat::FontPixelSize).toInt())
                                                              : QStringLiteral("-"));
    // A point size adds a word that no pixel-sized expectation contains, so a run that carries one
    // fails the comparison.
    if (format.hasProperty(QTextFormat::FontPointSize))
        parts << QStringLiteral("pt!");
    if (format.fontWeight() >= QFont::Bold)
        parts << QStringLiteral("B");
    if (format.fontItalic())
        parts << QStringLiteral("I");
    if (format.fontStrikeOut())
        parts << QStringLiteral("S");
    if (format.fontFixedPitch())
        parts << QStringLiteral("M");
    parts << colorName(format, style);
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        parts << QStringLiteral("bg");
    return parts.join(u' ');
}

} // namespace

QString describe(const QTextDocument& document, const MarkdownStyle& style)
{
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line;
        const QTextBlockFormat bf = block.blockFormat();
        if (bf.leftMargin() != 0 || bf.textIndent() != 0) {
            // A margin of 16 with an indent of -16 starts the first line at the edge and wrapped
            // lines at 16, shown as {hang16}. Other combinations print both numbers.
            if (bf.textIndent() == -bf.leftMargin())
                line += QStringLiteral("{hang%1}").arg(bf.leftMargin());
            else
                line += QStringLiteral("{margin%1 indent%2}").arg(bf.leftMargin()).arg(bf.textIndent());
        }
        // An empty block has no fragments and gives an empty line. Neighbouring text of one format
        // is a single fragment, so a new bracket means that the format changed.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            line += QStringLiteral("[%1|%2]").arg(fragment.text(), describeFormat(fragment.charFormat(), style));
        }
        blocks << line;
    }
    return blocks.join(u'\n');
}

} // namespace kestrum::test
