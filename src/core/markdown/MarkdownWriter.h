#pragma once

#include <QStringView>
#include <QTextCursor>

class QTextBlockFormat;
class QTextCharFormat;
class QTextDocument;

namespace kestrum {

// Appends formatted runs to the end of a document, always through a cursor and
// never by parsing markup, so prompt text cannot turn into HTML, links or
// images. Clears the document first; while it lives, changes are one edit
// block and undo is off, so a render is not an undoable step.
class MarkdownWriter {
public:
    explicit MarkdownWriter(QTextDocument& document);
    ~MarkdownWriter();
    MarkdownWriter(const MarkdownWriter&) = delete;
    MarkdownWriter& operator=(const MarkdownWriter&) = delete;

    // Starts the paragraph of the next source line. The first call formats the
    // document's first block; later ones insert a line break first, whose
    // character format also sizes the line when it stays empty.
    void startLine(const QTextBlockFormat& block, const QTextCharFormat& lineBreak);
    // An extra line break inside the current source line (a heading's blank line).
    void insertLineBreak(const QTextCharFormat& lineBreak);
    // The same, giving the new paragraph a format of its own.
    void insertLineBreak(const QTextBlockFormat& block, const QTextCharFormat& lineBreak);
    void append(QStringView text, const QTextCharFormat& format);
    // Replaces the format of the current paragraph.
    void setBlockFormat(const QTextBlockFormat& block);

    // Whether nothing has been written yet, and whether the text written so far
    // ends in two line breaks (that is, an empty line).
    bool isEmpty() const { return m_length == 0; }
    bool endsWithBlankLine() const { return m_last == u'\n' && m_beforeLast == u'\n'; }

private:
    void noteWritten(char16_t beforeLast, char16_t last, qsizetype count);

    QTextDocument& m_document;
    QTextCursor m_cursor;
    bool m_undoWasEnabled;
    bool m_started = false;
    qsizetype m_length = 0;
    char16_t m_last = 0;
    char16_t m_beforeLast = 0;
};

} // namespace kestrum
