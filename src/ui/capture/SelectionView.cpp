/*
 * Turns pointer and key input into one answer and paints the state that input leaves behind. A
 * press sets both ends of the drag, moves shift the second end, and the release or Escape goes to
 * answer, which emits one of the two signals. Painting derives from the same points: a selection
 * if a drag has begun, otherwise the focus block at the hover point.
 */
#include "SelectionView.h"

#include "SelectionPainter.h"
#include "core/capture/RegionSelection.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace kestrum {

SelectionView::SelectionView(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is down and the focus block could not
    // follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent must cover the whole widget itself; its
    // black fill does so where the image does not reach.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SelectionView::setFrozenScreen(const QImage& image)
{
    m_frozen = image;
    update();
}

std::optional<QRectF> SelectionView::selection() const
{
    if (!m_start || !m_current)
        return std::nullopt;
    return RegionSelection::selectionRect(*m_start, *m_current);
}

void SelectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frozen.isNull())
        painter.drawImage(QPointF(0, 0), m_frozen);
    painter.fillRect(rect(), SelectionPainter::dimming());
    if (const auto s = selection())
        SelectionPainter::paintSelection(painter, *s);
    else if (m_hover)
        SelectionPainter::paintFocusBlock(painter, RegionSelection::focusBlockRect(*m_hover, size()));
}

void SelectionView::mousePressEvent(QMouseEvent* event)
{
    if (m_answered || event->button() != Qt::LeftButton)
        return;
    // Setting both ends makes a plain click a selection of zero size, which the release then
    // judges like any other.
    m_start = m_current = clamped(event->position());
    update();
}

void SelectionView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_answered)
        return;
    const QPointF p = clamped(event->position());
    if (m_start && (event->buttons() & Qt::LeftButton))
        m_current = p;
    else
        m_hover = p;
    update();
}

void SelectionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_answered || event->button() != Qt::LeftButton)
        return;
    // A release without a press here leaves no selection and is answered as a cancel.
    if (m_start)
        m_current = clamped(event->position());
    const auto s = selection();
    answer(s && RegionSelection::isAccepted(*s) ? s : std::nullopt);
}

void SelectionView::leaveEvent(QEvent* event)
{
    m_hover.reset();
    update();
    QWidget::leaveEvent(event);
}

void SelectionView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (!m_answered)
            answer(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

QPointF SelectionView::clamped(QPointF p) const
{
    return QPointF(std::clamp(p.x(), 0.0, qreal(width())), std::clamp(p.y(), 0.0, qreal(height())));
}

void SelectionView::answer(std::optional<QRectF> accepted)
{
    // Set before emitting, so input that arrives while a slot runs is already ignored.
    m_answered = true;
    update();
    if (accepted)
        emit selectionAccepted(*accepted);
    else
        emit cancelled();
}

} // namespace kestrum
