/*
 * Displays a prompt's text either rendered or as source, and can size itself to it. showText()
 * fills the document and then calls refit(), as do fitHeightToText() and each resize, because the
 * height depends on both the text and the wrap width.
 */
#include "PromptBodyView.h"

#include "core/markdown/MarkdownStyle.h"
#include "core/markdown/MarkdownText.h"
#include "core/markdown/TextStyle.h"

#include <QTextDocument>

namespace kestrum {

PromptBodyView::PromptBodyView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    // Leaves out the link flags, so links can be neither clicked nor reached by keyboard.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
}

void PromptBodyView::showText(const QString& markdown, bool raw, qreal baseSize)
{
    m_raw = raw;
    if (raw) {
        document()->setDefaultFont(monospacedSystemFont(baseSize));
        setPlainText(markdown);
    } else {
        MarkdownText::render(*document(), markdown, baseSize, MarkdownStyle::fromPalette(palette()));
    }
    refit();
}

void PromptBodyView::fitHeightToText(int minimum, int maximum)
{
    m_fitMinimum = minimum;
    m_fitMaximum = maximum;
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    refit();
}

void PromptBodyView::refit()
{
    // The maximum starts at -1, which means fitting was not asked for and the height stays with
    // the layout.
    if (m_fitMaximum < 0)
        return;
    // The text has to be wrapped at the present width before its height means anything.
    document()->setTextWidth(viewport()->width());
    // A line of slack: the final wrap width is known only after the layout settles.
    const int wanted = int(document()->size().height()) + 2 * frameWidth() + fontMetrics().lineSpacing() + 8;
    // With a text height of 100, no frame and a line spacing of 16, 124 is wanted; limits of 60
    // and 110 would cut that to 110, and the rest scrolls.
    setFixedHeight(qBound(m_fitMinimum, wanted, m_fitMaximum));
}

void PromptBodyView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    refit();
}

QVariant PromptBodyView::loadResource(int, const QUrl&)
{
    return {}; // never load anything named in a text
}

} // namespace kestrum
