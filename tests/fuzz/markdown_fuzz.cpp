#include "FuzzSupport.h"

#include "core/markdown/MarkdownText.h"

#include <QTextDocument>

using namespace kestrum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    static const MarkdownStyle style = MarkdownStyle::standard();
    const QString input = fuzz::text(data, size);
    QTextDocument full;
    MarkdownText::render(full, input, 13, style);
    QTextDocument card;
    MarkdownText::renderInline(card, input, 13, style);
    // Rendering only styles what is there: it never loads or invents a resource.
    fuzz::require(!full.toHtml().contains(QStringLiteral("<img")));
    fuzz::require(!full.toHtml().contains(QStringLiteral("<a href")));
    return 0;
}
