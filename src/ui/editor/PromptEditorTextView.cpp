/*
 * Holds the editor's document to plain paragraphs with a single "\n" between them: typed Return,
 * pasted text and copied text each pass through an override that turns other line endings or Qt's
 * separators into that form.
 */
#include "PromptEditorTextView.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace kestrum {

PromptEditorTextView::PromptEditorTextView(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(8, 10, 8, 10);
}

void PromptEditorTextView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A new paragraph, never a soft line separator: one "\n" in the text.
        QTextCursor cursor = textCursor();
        cursor.insertBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool PromptEditorTextView::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void PromptEditorTextView::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    QString text = source->text();
    // The pair has to go before the lone '\r': in the other order "a\r\nb" would become "a\n\nb",
    // with an empty paragraph too many.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    textCursor().insertText(text);
    ensureCursorVisible();
}

QMimeData* PromptEditorTextView::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    // selectedText() marks block ends with U+2029 instead of "\n", so unconverted text would reach
    // other programs without ordinary line breaks. The caller owns the returned object.
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    data->setText(text);
    return data;
}

} // namespace kestrum
