/*
 * Writes blocks and runs through a single cursor and remembers the last two characters and the
 * total length, so isEmpty and endsWithBlankLine answer without reading the document. Each break
 * or run that is inserted has to be reported to noteWritten, or those answers go wrong.
 */
#include "MarkdownWriter.h"

#include "MarkdownSourceMarks.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>

namespace kestrum {

MarkdownWriter::MarkdownWriter(QTextDocument& document)
    : m_document(document), m_undoWasEnabled(document.isUndoRedoEnabled())
{
    // Undo goes off before the clear and comes back only after the edit block has ended, so
    // neither is recorded.
    m_document.setUndoRedoEnabled(false);
    m_document.clear();
    m_cursor = QTextCursor(&m_document);
    m_cursor.beginEditBlock();
}

MarkdownWriter::~MarkdownWriter()
{
    m_cursor.endEditBlock();
    m_document.setUndoRedoEnabled(m_undoWasEnabled);
}

void MarkdownWriter::startLine(const QTextBlockFormat& block, const QTextCharFormat& lineBreak)
{
    // A cleared document already has one block. Inserting another here would leave an empty
    // paragraph on top, so the first line only formats it and counts nothing as written.
    if (!m_started) {
        m_started = true;
        m_cursor.setBlockFormat(block);
        m_cursor.setBlockCharFormat(lineBreak);
        return;
    }
    m_cursor.insertBlock(block, lineBreak);
    noteWritten(m_last, u'\n', 1);
}

void MarkdownWriter::insertLineBreak(const QTextCharFormat& lineBreak)
{
    insertLineBreak(QTextBlockFormat(), lineBreak);
}

void MarkdownWriter::insertLineBreak(const QTextBlockFormat& block, const QTextCharFormat& lineBreak)
{
    m_cursor.insertBlock(block, lineBreak);
    noteWritten(m_last, u'\n', 1);
}

void MarkdownWriter::setBlockFormat(const QTextBlockFormat& block)
{
    m_cursor.setBlockFormat(block);
}

namespace {

bool isBlockBreakInDocument(QChar c)
{
    return c == QChar::ParagraphSeparator || c == u'\uFDD0' || c == u'\uFDD1';
}

} // namespace

void MarkdownWriter::append(QStringView text, const QTextCharFormat& format)
{
    if (text.isEmpty())
        return;
    // Characters the document would take as block breaks are drawn as a line
    // break that remembers them, so the text keeps its lines and its bytes.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isBlockBreakInDocument(text[i]))
            continue;
        if (i > start)
            m_cursor.insertText(text.mid(start, i - start).toString(), format);
        QTextCharFormat kept = format;
        kept.setProperty(MarkdownSourceMarks::keptCharacter, QString(text[i]));
        m_cursor.insertText(QString(QChar::LineSeparator), kept);
        start = i + 1;
    }
    if (start < text.size())
        m_cursor.insertText(text.mid(start).toString(), format);
    // The record takes the characters of the text, not the separators drawn for them. A run of one
    // character has the previous m_last before it: "b" after "a" records 'a' and 'b'.
    const char16_t last = text.back().unicode();
    const char16_t beforeLast = text.size() > 1 ? text[text.size() - 2].unicode() : m_last;
    noteWritten(beforeLast, last, text.size());
}

void MarkdownWriter::noteWritten(char16_t beforeLast, char16_t last, qsizetype count)
{
    m_beforeLast = beforeLast;
    m_last = last;
    m_length += count;
}

} // namespace kestrum
