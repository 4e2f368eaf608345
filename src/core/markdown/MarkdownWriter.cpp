#include "MarkdownWriter.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>

namespace kestrum {

MarkdownWriter::MarkdownWriter(QTextDocument& document)
    : m_document(document), m_undoWasEnabled(document.isUndoRedoEnabled())
{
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

void MarkdownWriter::append(QStringView text, const QTextCharFormat& format)
{
    if (text.isEmpty())
        return;
    m_cursor.insertText(text.toString(), format);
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
