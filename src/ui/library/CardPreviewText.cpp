#include "CardPreviewText.h"

#include "core/markdown/MarkdownStyle.h"
#include "core/markdown/MarkdownText.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace kestrum {

namespace {

const QString ellipsis = QStringLiteral("\u2026");

struct LineEnd {
    int lines = 0;        // lines in the document
    int allowed = 0;      // lines that may be shown
    int cutPosition = -1; // document position after the last allowed line; -1: all fit
    qreal allowedBottom = 0; // where the last allowed line ends
};

// Counts the laid-out lines and finds where the last line that may be shown
// ends: at most `maxLines`, and (when `maxHeight` > 0) no line reaching below it.
LineEnd countLines(const QTextDocument& document, int maxLines, int maxHeight)
{
    LineEnd result;
    int previousEnd = 0;
    bool stopped = false;
    QAbstractTextDocumentLayout* documentLayout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const int count = layout ? layout->lineCount() : 0;
        const qreal top = documentLayout->blockBoundingRect(block).top();
        for (int i = 0; i < count; ++i) {
            const QTextLine line = layout->lineAt(i);
            ++result.lines;
            if (stopped)
                continue;
            const bool tooLow = maxHeight > 0 && top + line.y() + line.height() > maxHeight + 0.5;
            if (tooLow && result.allowed > 0) {
                result.cutPosition = previousEnd;
                stopped = true;
                continue;
            }
            ++result.allowed;
            result.allowedBottom = top + line.y() + line.height();
            previousEnd = block.position() + line.textStart() + line.textLength();
            if (result.allowed == maxLines) {
                result.cutPosition = previousEnd;
                stopped = true;
            }
        }
    }
    if (result.lines <= result.allowed)
        result.cutPosition = -1;
    return result;
}

// Removes trailing spaces and line breaks before `position`; returns the new end.
int trimBefore(QTextDocument& document, int position)
{
    QTextCursor cursor(&document);
    int end = position;
    while (end > 0) {
        const QChar c = document.characterAt(end - 1);
        if (!c.isSpace() && c != QChar::ParagraphSeparator && c != QChar::LineSeparator)
            break;
        --end;
    }
    if (end < position) {
        cursor.setPosition(end);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return end;
}

} // namespace

struct CardPreviewText::Laid {
    int width = -1;
    int cutPosition = -1; // where the allowed lines end; -1: the whole document fits
    std::unique_ptr<QTextDocument> cut; // made when first drawn or asked what it shows
    int height = 0;
    int lines = 0; // until the cut is made, the lines allowed
};

CardPreviewText::CardPreviewText(int maxLines, QWidget* parent) : QWidget(parent), m_maxLines(qMax(1, maxLines))
{
    m_document.setDocumentMargin(0);
    m_document.setUndoRedoEnabled(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
}

CardPreviewText::~CardPreviewText() = default;

void CardPreviewText::setMarkdown(const QString& text, int baseSize)
{
    if (text == m_text && baseSize == m_baseSize && !m_document.isEmpty())
        return;
    m_text = text;
    m_baseSize = baseSize;
    render();
}

void CardPreviewText::setMaxHeight(int height)
{
    if (height == m_maxHeight)
        return;
    m_maxHeight = height;
    m_cache.clear();
    updateGeometry();
    update();
}

void CardPreviewText::render()
{
    MarkdownText::renderInline(m_document, m_text, m_baseSize, MarkdownStyle::fromPalette(palette()));
    m_cache.clear();
    updateGeometry();
    update();
}

CardPreviewText::Laid& CardPreviewText::laidOut(int width) const
{
    width = qMax(1, width);
    // A card's layout asks at several widths in turn (its default one, its
    // column's, its inner one): each is kept, or every question would lay
    // the text out again.
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if ((*it)->width == width) {
            std::rotate(m_cache.begin(), it, std::next(it));
            return *m_cache.front();
        }
    }
    auto laid = std::make_unique<Laid>();
    laid->width = width;
    // Setting the width lays the whole document out again, even at the width
    // it has: new text is already laid out at it.
    if (m_document.textWidth() != width)
        m_document.setTextWidth(width);
    const LineEnd whole = countLines(m_document, m_maxLines, m_maxHeight);
    laid->cutPosition = whole.cutPosition;
    if (whole.cutPosition < 0) {
        laid->height = int(std::ceil(m_document.size().height()));
        laid->lines = whole.lines;
    } else {
        // The cut text, "…" and all, is made only when it is drawn: most
        // widths are only asked for a height, which its allowed lines give.
        laid->height = int(std::ceil(whole.allowedBottom));
        laid->lines = whole.allowed;
    }
    if (m_cache.size() >= kLaidWidths)
        m_cache.pop_back();
    m_cache.insert(m_cache.begin(), std::move(laid));
    return *m_cache.front();
}

const CardPreviewText::Laid& CardPreviewText::withCut(int width) const
{
    Laid& laid = laidOut(width);
    if (laid.cutPosition < 0 || laid.cut)
        return laid;
    // Keep the allowed lines, then give back characters until "…" fits on
    // the last one.
    std::unique_ptr<QTextDocument> cut(m_document.clone());
    cut->setDocumentMargin(0);
    // A copy's first block takes the new document's formats: an empty first
    // line would be drawn in the default font, lower than the uncut one.
    QTextCursor first(cut.get());
    first.setBlockFormat(m_document.begin().blockFormat());
    first.setBlockCharFormat(m_document.begin().charFormat());
    cut->setTextWidth(laid.width);
    QTextCursor cursor(cut.get());
    cursor.setPosition(laid.cutPosition);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    int end = trimBefore(*cut, laid.cutPosition);
    for (;;) {
        QTextCursor at(cut.get());
        at.setPosition(end);
        at.insertText(ellipsis, at.charFormat());
        if (countLines(*cut, m_maxLines, 0).lines <= laid.lines || end == 0)
            break;
        // Take the ellipsis out again and one whole character before it.
        at.setPosition(end);
        at.setPosition(end + int(ellipsis.size()), QTextCursor::KeepAnchor);
        at.removeSelectedText();
        QTextCursor previous(cut.get());
        previous.setPosition(end);
        previous.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        previous.removeSelectedText();
        end = trimBefore(*cut, previous.position());
    }
    const int height = int(std::ceil(cut->size().height()));
    laid.lines = countLines(*cut, m_maxLines, 0).lines;
    laid.cut = std::move(cut);
    if (height != laid.height) {
        // The last line's fonts changed with the cut: say the true height.
        laid.height = height;
        const_cast<CardPreviewText*>(this)->updateGeometry();
    }
    return laid;
}

QString CardPreviewText::shownText(int width) const
{
    const Laid& laid = withCut(width);
    return laid.cut ? laid.cut->toPlainText() : m_document.toPlainText();
}

int CardPreviewText::shownLineCount(int width) const
{
    return withCut(width).lines;
}

int CardPreviewText::heightForWidth(int width) const
{
    if (m_text.isEmpty())
        return 0;
    return laidOut(width).height;
}

QSize CardPreviewText::sizeHint() const
{
    const int w = width() > 1 ? width() : 240;
    return QSize(w, heightForWidth(w));
}

QSize CardPreviewText::minimumSizeHint() const
{
    return QSize(0, 0);
}

void CardPreviewText::paintEvent(QPaintEvent*)
{
    const Laid& laid = withCut(width());
    // The whole document is laid out at the width asked last.
    if (!laid.cut && m_document.textWidth() != laid.width)
        m_document.setTextWidth(laid.width);
    QTextDocument* document = laid.cut ? laid.cut.get() : &m_document;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setClipRect(rect());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    context.clip = QRectF(rect());
    document->documentLayout()->draw(&painter, context);
}

void CardPreviewText::changeEvent(QEvent* event)
{
    // The strikethrough colour of the card variant comes from the palette.
    if (event->type() == QEvent::PaletteChange && !m_text.isEmpty())
        render();
    QWidget::changeEvent(event);
}

void CardPreviewText::mousePressEvent(QMouseEvent* event)
{
    if (!m_click.press(event))
        QWidget::mousePressEvent(event);
}

void CardPreviewText::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_click.release(event, rect(), [this] { emit clicked(); }))
        QWidget::mouseReleaseEvent(event);
}

} // namespace kestrum
