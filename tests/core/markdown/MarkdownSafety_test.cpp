// Captured text is shown, never interpreted: HTML stays literal, nothing in a
// prompt becomes a link, and no image is ever fetched, local or remote.
#include "DocumentDescription.h"
#include "core/markdown/MarkdownText.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <gtest/gtest.h>

using kestrum::MarkdownStyle;
namespace MarkdownText = kestrum::MarkdownText;

namespace {

// Counts every resource the document asks for (images, style sheets).
class CountingDocument : public QTextDocument {
public:
    int loads = 0;
    QList<QUrl> urls;

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        ++loads;
        urls << name;
        return QTextDocument::loadResource(type, name);
    }
};

// The card variant renders inline; the full one, blocks.
void renderAs(bool card, QTextDocument& document, const QString& text, const MarkdownStyle& style)
{
    if (card)
        MarkdownText::renderInline(document, text, 13, style);
    else
        MarkdownText::render(document, text, 13, style);
}

// Lays the document out and paints it, which is when images are fetched.
void layOutAndPaint(QTextDocument& document)
{
    document.setTextWidth(400);
    (void)document.documentLayout()->documentSize();
    QImage canvas(400, 300, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    document.drawContents(&painter);
}

struct Inertness {
    int anchors = 0;
    int objects = 0;
};

Inertness inspect(const QTextDocument& document)
{
    Inertness result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() || !format.anchorHref().isEmpty())
                ++result.anchors;
            if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
                ++result.objects;
        }
    }
    return result;
}

const char* const hostileTexts[] = {
    "<img src=x onerror=alert(1)>",
    "<b>bold</b> and <i>it</i>",
    "![x](file:///etc/passwd)",
    "![remote](http://example.com/pixel.png)",
    "[a](/home/u/x)",
    "[a](javascript:alert(1))",
    "[site](https://example.com)",
    "<a href=\"https://example.com\">link</a>",
    "<img src=\"file:///etc/passwd\">",
    "<img src=\"data:image/png;base64,iVBORw0KGgo=\">",
    "<style>body{background:url(file:///etc/passwd)}</style>",
    "<link rel=stylesheet href=file:///etc/passwd>",
    "&lt;b&gt; &amp; &#60;",
    "<qt><table><tr><td>cell</td></tr></table></qt>",
    "https://example.com/plain",
};

} // namespace

TEST(MarkdownSafety, TheProbeSeesImageLoads)
{
    // Without this the zero counts below would prove nothing.
    CountingDocument document;
    document.setHtml("<img src=\"file:///nonexistent/kestrum-probe.png\">");
    layOutAndPaint(document);
    EXPECT_GT(document.loads, 0);
}

TEST(MarkdownSafety, HostileTextIsShownLiterallyAndLoadsNothing)
{
    const MarkdownStyle style = kestrum::test::distinctMarkdownStyle();
    for (const char* raw : hostileTexts) {
        const QString text = QString::fromUtf8(raw);
        for (bool card : {false, true}) {
            CountingDocument document;
            renderAs(card, document, text, style);
            layOutAndPaint(document);

            EXPECT_EQ(document.toPlainText(), text) << raw;
            EXPECT_EQ(document.loads, 0) << raw;
            const Inertness found = inspect(document);
            EXPECT_EQ(found.anchors, 0) << raw;
            EXPECT_EQ(found.objects, 0) << raw;
        }
    }
}

TEST(MarkdownSafety, MarkupInsideMarksAndBlocksStaysLiteral)
{
    const MarkdownStyle style = kestrum::test::distinctMarkdownStyle();
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"**<img src=x onerror=alert(1)>**", "<img src=x onerror=alert(1)>"},
        {"# <b>Title</b>", "<b>Title</b>"},
        {"- ![x](file:///etc/passwd)", "\u2022  ![x](file:///etc/passwd)"},
        {"> [a](javascript:alert(1))", "\u275D [a](javascript:alert(1))"},
        {"`<script>alert(1)</script>`", "<script>alert(1)</script>"},
    };
    for (const auto& c : cases) {
        CountingDocument document;
        MarkdownText::render(document, QString::fromUtf8(c.text), 13, style);
        layOutAndPaint(document);
        EXPECT_EQ(document.toPlainText(), QString::fromUtf8(c.shown)) << c.text;
        EXPECT_EQ(document.loads, 0) << c.text;
        EXPECT_EQ(inspect(document).anchors, 0) << c.text;
    }
}

TEST(MarkdownSafety, ObjectReplacementCharactersDrawNothing)
{
    // U+FFFC is how a document marks an embedded image; typed by a user it
    // must stay a plain character without an image behind it.
    const MarkdownStyle style = kestrum::test::distinctMarkdownStyle();
    CountingDocument document;
    MarkdownText::render(document, QString(QChar::ObjectReplacementCharacter) + "x", 13, style);
    layOutAndPaint(document);
    EXPECT_EQ(document.loads, 0);
    EXPECT_EQ(inspect(document).objects, 0);
}

TEST(MarkdownSafety, DocumentControlCharactersCannotBreakTheStructure)
{
    // Paragraph and frame separators are structure inside a document; in
    // prompt text they may at most start a new paragraph.
    const MarkdownStyle style = kestrum::test::distinctMarkdownStyle();
    QString text = QStringLiteral("a**");
    for (char16_t c : {u'\u2029', u'\uFDD0', u'\uFDD1', u'\u2028', u'\0'})
        text += QChar(c);
    text += QStringLiteral("**b\n`\uFDD0`");
    for (bool card : {false, true}) {
        CountingDocument document;
        renderAs(card, document, text, style);
        layOutAndPaint(document);
        const QString shown = document.toPlainText();
        EXPECT_TRUE(shown.startsWith(u'a')) << card;
        EXPECT_TRUE(shown.contains(u'b')) << card;
        EXPECT_EQ(document.rootFrame()->childFrames().size(), 0) << card;
        EXPECT_EQ(document.loads, 0) << card;
        EXPECT_EQ(inspect(document).objects, 0) << card;
    }
}
