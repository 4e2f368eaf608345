/*
 * Applies bold, italic, strikethrough and headings to a QTextDocument by changing formats, never
 * the text itself. Bold and italic flip each run of the selection on its own, while strikethrough
 * gives the whole selection one state. Headings work on whole lines and also record the level and
 * the Markdown prefix as block properties. Changes made in several steps are grouped in an edit
 * block, so one undo takes them back together.
 */
#include "MarkdownFormatting.h"

#include "core/markdown/MarkdownSourceMarks.h"
#include "core/markdown/MarkdownText.h"
#include "core/markdown/TextStyle.h"

#include <QFont>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

namespace kestrum::MarkdownFormatting {

namespace {

// A half-open range of document positions: `to` is the first position after the piece.
struct Segment {
    int from;
    int to;
    QTextCharFormat format;
};

// The pieces of the selection with one character format each.
QList<Segment> segmentsOf(const QTextCursor& selection)
{
    QList<Segment> result;
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    QTextDocument* document = selection.document();
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Cuts the fragment to the selection. With 3 to 8 selected, fragments 0 to 5 and 5 to
            // 12 give 3 to 5 and 5 to 8; a fragment outside gives an empty range and is dropped.
            const int from = qMax(start, fragment.position());
            const int to = qMin(end, fragment.position() + fragment.length());
            if (from < to)
                result.append({from, to, fragment.charFormat()});
        }
    }
    return result;
}

void flipEachRun(const QTextCursor& selection, const std::function<void(QTextCharFormat&, const QTextCharFormat&)>& flip)
{
    if (!selection.hasSelection())
        return;
    // Collected before the first edit, because merging formats can split or join the fragments
    // being walked.
    const QList<Segment> segments = segmentsOf(selection);
    QTextCursor edit(selection.document());
    edit.beginEditBlock();
    for (const Segment& segment : segments) {
        edit.setPosition(segment.from);
        edit.setPosition(segment.to, QTextCursor::KeepAnchor);
        // Starts empty, so the merge touches only the property that `flip` sets and keeps the rest
        // of the run's format.
        QTextCharFormat change;
        flip(change, segment.format);
        edit.mergeCharFormat(change);
    }
    edit.endEditBlock();
}

// A block without an id reads as 0, so the first id given out is 1; with 4 as the highest, the
// next is 5.
int nextLineId(const QTextDocument& document)
{
    int highest = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        highest = qMax(highest, b.blockFormat().intProperty(MarkdownSourceMarks::lineId));
    return highest + 1;
}

} // namespace

int clampedHeadingLevel(int level)
{
    return qBound(1, level, 3);
}

void toggleBold(const QTextCursor& selection)
{
    flipEachRun(selection, [](QTextCharFormat& change, const QTextCharFormat& current) {
        // Semi-bold text already counts as bold and turns normal.
        change.setFontWeight(current.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
    });
}

void toggleItalic(const QTextCursor& selection)
{
    flipEachRun(selection, [](QTextCharFormat& change, const QTextCharFormat& current) {
        change.setFontItalic(!current.fontItalic());
    });
}

void toggleStrikethrough(const QTextCursor& selection)
{
    if (!selection.hasSelection())
        return;
    QTextCursor first(selection.document());
    // A cursor reports the format of the character before it, so one step past the start reads the
    // first selected character. If that one is struck out, the whole selection loses the line,
    // otherwise all of it gains one.
    first.setPosition(selection.selectionStart() + 1);
    const bool struck = first.charFormat().fontStrikeOut();
    QTextCursor edit(selection);
    QTextCharFormat change;
    change.setFontStrikeOut(!struck);
    edit.mergeCharFormat(change);
}

void applyHeading(const QTextCursor& selection, int level, qreal baseSize, const QFont& uiFont)
{
    using namespace MarkdownSourceMarks;
    level = clampedHeadingLevel(level);
    QTextDocument* document = selection.document();
    QFont font = uiFont;
    font.setPixelSize(fontPixelSize(baseSize) + MarkdownText::headingSizeIncrease(level));
    font.setWeight(QFont::Bold);
    QTextCharFormat headingChars;
    headingChars.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    headingChars.setProperty(QTextFormat::FontPixelSize, font.pixelSize());
    headingChars.setFontWeight(QFont::Bold);

    const QTextBlock last = document->findBlock(selection.selectionEnd());
    // The document is scanned once; further new lines in this call count up from here.
    int freshId = nextLineId(*document);
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (QTextBlock block = document->findBlock(selection.selectionStart()); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // A line of its own from now on, so Return in it still splits one line.
        if (!format.hasProperty(lineId))
            format.setProperty(lineId, freshId++);
        format.clearProperty(syntheticLine);
        format.setProperty(headingLevel, level);
        // Level 2 gives "## ". It is kept as a property and not inserted into the text.
        format.setProperty(linePrefix, QString(level, u'#') + u' ');
        edit.setPosition(block.position());
        // This replaces the whole block format; other properties survive because `format` began as
        // a copy of it.
        edit.setBlockFormat(format);
        // The block's length includes its separator, so one less ends the selection at the end of
        // the line's text.
        edit.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        edit.mergeCharFormat(headingChars);
        // An empty line has no characters to format, so the block's own character format carries
        // the heading style to what is typed there.
        edit.mergeBlockCharFormat(headingChars);
        if (block == last)
            break;
    }
    edit.endEditBlock();
}

} // namespace kestrum::MarkdownFormatting
