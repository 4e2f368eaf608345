#include "FuzzSupport.h"

#include "core/editor/MarkdownFormatting.h"
#include "core/markdown/MarkdownConversion.h"
#include "core/markdown/MarkdownText.h"

#include <QTextCursor>
#include <QTextDocument>

using namespace kestrum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    static const MarkdownStyle style = MarkdownStyle::standard();
    if (size == 0)
        return 0;
    // The first byte picks an edit; the rest is the stored Markdown.
    const uint8_t edit = data[0];
    const QString input = fuzz::text(data + 1, size - 1);
    QTextDocument document;
    MarkdownText::renderEditable(document, input, 13, style);
    // Opening and saving without an edit gives the stored text back unchanged.
    fuzz::require(MarkdownConversion::attributedToMarkdown(document) == input);

    const int length = document.characterCount() - 1;
    if (length <= 0)
        return 0;
    QTextCursor cursor(&document);
    cursor.setPosition((edit >> 3) % length);
    cursor.setPosition(std::min(length, cursor.position() + 1 + (edit % 7) * 3), QTextCursor::KeepAnchor);
    switch (edit % 4) {
    case 0: MarkdownFormatting::toggleBold(cursor); break;
    case 1: MarkdownFormatting::toggleItalic(cursor); break;
    case 2: MarkdownFormatting::toggleStrikethrough(cursor); break;
    default: MarkdownFormatting::applyHeading(cursor, 1 + edit % 3, 13, style.uiFont); break;
    }
    // An edited document writes Markdown that renders and writes back as itself.
    const QString edited = MarkdownConversion::attributedToMarkdown(document);
    QTextDocument again;
    MarkdownText::renderEditable(again, edited, 13, style);
    fuzz::require(MarkdownConversion::attributedToMarkdown(again) == edited);
    return 0;
}
