/*
 * Passes Markdown into and out of a rich text view. replaceAll() renders a text and remembers its
 * source, markdown() returns that source until the document is modified and converts the document
 * afterwards, and the formatting calls act at the view's cursor. The document's modified flag
 * decides between the two, so whatever loads a text must also reset it.
 */
#include "MarkdownEditorController.h"

#include "PromptEditorTextView.h"
#include "core/editor/MarkdownFormatting.h"
#include "core/markdown/MarkdownConversion.h"
#include "core/markdown/MarkdownText.h"

#include <QTextDocument>

namespace kestrum {

MarkdownEditorController::MarkdownEditorController(PromptEditorTextView* textView, const MarkdownStyle& style,
                                                   QObject* parent)
    : QObject(parent), m_textView(textView), m_style(style)
{
    if (m_textView)
        connect(m_textView, &QTextEdit::textChanged, this, &MarkdownEditorController::contentChanged);
}

QString MarkdownEditorController::markdown() const
{
    // The view is held by a QPointer and may be deleted first; the last loaded text then still
    // answers.
    if (!m_textView)
        return m_loaded;
    const QTextDocument* document = m_textView->document();
    // Not edited since it was loaded (or edited and undone back): as loaded.
    if (!document->isModified())
        return m_loaded;
    return MarkdownConversion::attributedToMarkdown(*document);
}

void MarkdownEditorController::replaceAll(const QString& markdown)
{
    if (!m_textView)
        return;
    // Rendering changes the document and so fires textChanged. The flag holds those signals back,
    // and listeners get one markdownChanged at the end instead of half-rendered states.
    m_loading = true;
    m_loaded = markdown;
    QTextDocument* document = m_textView->document();
    MarkdownText::renderEditable(*document, markdown, baseSize, m_style);
    // Must follow the rendering, which modifies the document; otherwise markdown() would convert
    // it instead of returning the loaded source.
    document->setModified(false);
    m_loading = false;
    emit markdownChanged(m_loaded);
}

void MarkdownEditorController::updateFromBinding(const QString& markdown)
{
    // Rendering again would replace the text under a user who is typing, so focus wins over the
    // outside value.
    if (!m_textView || m_textView->hasFocus() || this->markdown() == markdown)
        return;
    replaceAll(markdown);
}

void MarkdownEditorController::focusView()
{
    if (m_textView)
        m_textView->setFocus(Qt::OtherFocusReason);
}

void MarkdownEditorController::toggleBold()
{
    if (!m_textView)
        return;
    // A click on the toolbar can leave the focus elsewhere; taking it back lets typing go on in
    // the text.
    focusView();
    MarkdownFormatting::toggleBold(m_textView->textCursor());
}

void MarkdownEditorController::toggleItalic()
{
    if (!m_textView)
        return;
    focusView();
    MarkdownFormatting::toggleItalic(m_textView->textCursor());
}

void MarkdownEditorController::toggleStrikethrough()
{
    if (!m_textView)
        return;
    focusView();
    MarkdownFormatting::toggleStrikethrough(m_textView->textCursor());
}

void MarkdownEditorController::applyHeading(int level)
{
    if (!m_textView)
        return;
    focusView();
    MarkdownFormatting::applyHeading(m_textView->textCursor(), level, baseSize, m_style.uiFont);
}

void MarkdownEditorController::contentChanged()
{
    if (!m_loading)
        emit markdownChanged(markdown());
}

} // namespace kestrum
