/*
 * Reduces a QTextEdit to a bare, transparent text area and turns Return and Escape into signals.
 * It neither shows scroll bars nor resizes itself, so its owner must size it from
 * measuredHeight().
 */
#include "InlineTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QtMath>

namespace kestrum {

InlineTextEdit::InlineTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Without a margin the document's height is that of the text alone, which measuredHeight()
    // builds on.
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
    setTabChangesFocus(true);
}

// A used height of 40.3 gives 43, and one of 20 gives the minimum of 28. The result depends on the
// current width through the wrapping.
qreal InlineTextEdit::measuredHeight() const
{
    const qreal used = document()->documentLayout()->documentSize().height();
    return std::ceil(qMax(used + 2, qreal(28)));
}

void InlineTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Key_Enter is the one on the keypad.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier) {
            insertPlainText(QStringLiteral("\n"));
        } else {
            emit commitRequested();
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit cancelRequested();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

} // namespace kestrum
