/*
 * Paints the picture with its annotations and turns mouse and pinch input into changes of the
 * editor state. A press decides what the whole gesture is about and stores that in m_press; moves
 * and the release then act on the stored kind, not on what lies under the pointer. Text positions
 * are kept as fractions of the picture and converted through imageRect(), so they follow zoom and
 * pan. The changed signal tells the owner to refresh, which comes back here through sync().
 */
#include "ViewerCanvas.h"

#include "InlineTextEdit.h"
#include "InlineTextEditorPanel.h"
#include "core/l10n/KestrumTheme.h"
#include "core/viewer/AnnotationEditor.h"
#include "core/viewer/AnnotationFonts.h"
#include "core/viewer/AnnotationPainter.h"
#include "core/viewer/ShapeGesture.h"
#include "core/viewer/TextBoxLayout.h"
#include "core/viewer/TextLabelGestures.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QStyleHints>

namespace kestrum {
namespace {

double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Converted from milliseconds, so 400 becomes 0.4, the same unit as nowSeconds(); both are handed
// to the label release together.
double doubleClickSeconds()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

QFont labelFont(const ImageAnnotation& a)
{
    return AnnotationFonts::font(a.fontName.value_or(QString()), a.fontSize, a.isBold, a.isItalic, a.isUnderline);
}

} // namespace

ViewerCanvas::ViewerCanvas(const QImage& image, AnnotationEditor& editor, ShapeGesture& shapes,
                           TextLabelGestures& labels, QWidget* parent)
    : QWidget(parent)
    , m_image(image)
    , m_editor(editor)
    , m_shapes(shapes)
    , m_labels(labels)
{
    // Without tracking, moves arrive only while a button is held and the hover cursor would not
    // change.
    setMouseTracking(true);
    // Holds because paintEvent() fills the whole widget before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setFocusPolicy(Qt::ClickFocus);
}

QSizeF ViewerCanvas::displaySize() const
{
    // Turns image pixels into logical ones: 2000 pixels at a ratio of 2 count as 1000. The
    // fallback to 1 avoids a division by zero.
    const qreal ratio = m_image.devicePixelRatio() > 0 ? m_image.devicePixelRatio() : 1;
    return ViewerZoom::displaySize(QSizeF(size()), QSizeF(m_image.size()) / ratio);
}

QRectF ViewerCanvas::imageRect() const
{
    return m_editor.state().zoom.imageRect(QSizeF(size()), displaySize());
}

// With the picture's left edge at 100 and a width of 800, a start of 0.25 gives x = 300, rounded
// to a whole pixel. The size comes from the font and box width alone, so zooming moves a label but
// does not scale it.
QRectF ViewerCanvas::labelRect(const ImageAnnotation& a) const
{
    const QRectF r = imageRect();
    const QPointF at(std::round(r.left() + a.startUnit.x() * r.width()),
                     std::round(r.top() + a.startUnit.y() * r.height()));
    const TextBoxLayout layout(a.text.value_or(QString()), labelFont(a), a.boxWidth, const_cast<ViewerCanvas*>(this));
    return QRectF(at, layout.size());
}

// The drawn handle is 9 pixels wide in the bottom right corner. The hit area grows equally on all
// sides, so it keeps the centre that paintEvent() draws, 4.5 pixels in from both edges.
QRectF ViewerCanvas::cornerHandleRect(const ImageAnnotation& a) const
{
    const QRectF label = labelRect(a);
    const QRectF handle(label.right() - 9, label.bottom() - 9, 9, 9);
    const qreal grow = (cornerHandleHitSize - 9) / 2.0;
    return handle.adjusted(-grow, -grow, grow, grow);
}

qsizetype ViewerCanvas::labelAt(const QPointF& p) const
{
    const PhotoViewerState& st = m_editor.state();
    // Later labels are painted over earlier ones, so the search runs backwards to find the
    // topmost. The text being edited is skipped because the panel shows it.
    for (qsizetype i = st.annotations.size() - 1; i >= 0; --i) {
        const ImageAnnotation& a = st.annotations.at(i);
        if (!a.isText() || (st.editingTextID && *st.editingTextID == a.id))
            continue;
        if (labelRect(a).contains(p))
            return i;
    }
    return -1;
}

// Only the active text label offers its corner, and only in edit mode with no text box open.
std::optional<QUuid> ViewerCanvas::cornerAt(const QPointF& p) const
{
    const PhotoViewerState& st = m_editor.state();
    if (!st.isEditing || st.editingTextID || !st.activeAnnotationID)
        return std::nullopt;
    const ImageAnnotation* a = st.find(*st.activeAnnotationID);
    if (!a || !a->isText() || !cornerHandleRect(*a).contains(p))
        return std::nullopt;
    return a->id;
}

// Makes the inline panel match the state: removed when editing ends or moves to another box,
// created when editing starts, otherwise updated.
void ViewerCanvas::sync()
{
    const PhotoViewerState& st = m_editor.state();
    // An id whose annotation has been deleted counts as not editing, so its panel goes as well.
    // The test below reads the id only once this is true.
    const bool editing = st.isEditing && st.editingTextID && st.find(*st.editingTextID);
    if (m_panel && (!editing || m_panel->boxId() != *st.editingTextID)) {
        m_panel->hide();
        // The panel's own changed signal can lead here through the owner's refresh, so it must not
        // be deleted on the spot.
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    if (editing && !m_panel) {
        // The panel gets a function, not a rectangle, so it can ask for the current place after a
        // zoom or resize.
        m_panel = new InlineTextEditorPanel(m_editor, m_labels, [this] { return imageRect(); }, this);
        connect(m_panel, &InlineTextEditorPanel::changed, this, &ViewerCanvas::changed);
        m_panel->show();
        m_panel->raise();
        m_panel->requestFocus();
    } else if (m_panel) {
        m_panel->sync();
    }
    update();
}

void ViewerCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), KestrumTheme::photoBackground());
    const PhotoViewerState& st = m_editor.state();
    const QRectF r = imageRect();
    if (r.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(r, m_image);

    for (const ImageAnnotation& a : st.annotations)
        AnnotationPainter::paintShape(painter, a, r, 1, AnnotationPainter::Surface::screen);
    if (st.drawingAnnotation)
        AnnotationPainter::paintShape(painter, *st.drawingAnnotation, r, 1, AnnotationPainter::Surface::screen);
    const QColor accent = KestrumTheme::accent();
    // No selection is drawn while a new shape is being dragged out.
    if (st.isEditing && !st.drawingAnnotation && st.activeAnnotationID)
        if (const ImageAnnotation* active = st.find(*st.activeAnnotationID))
            AnnotationPainter::paintSelection(painter, *active, r, accent);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Text comes in a second pass, so labels lie above the shapes whatever their order in the
    // list.
    for (const ImageAnnotation& a : st.annotations) {
        if (!a.isText() || (st.editingTextID && *st.editingTextID == a.id))
            continue;
        const QRectF label = labelRect(a);
        const TextBoxLayout layout(a.text.value_or(QString()), labelFont(a), a.boxWidth, this);
        layout.draw(painter, label.topLeft(), a.color);
        const bool selected = st.isEditing && !st.editingTextID && st.activeAnnotationID == a.id;
        if (!selected)
            continue;
        painter.setPen(QPen(accent, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(label, 3, 3);
        const QPointF c(label.right() - 4.5, label.bottom() - 4.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 89));
        // A faint, slightly larger disc half a pixel lower serves as the handle's shadow.
        painter.drawEllipse(c + QPointF(0, 0.5), 5.5, 5.5);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(accent, 1.5));
        painter.drawEllipse(c, 4.5, 4.5);
    }
}

// The order of the tests matters: the corner handle overlaps its label and must win over it, and
// both win over panning, text taps and drawing. Labels are tested before the edit mode, so they
// can be pressed outside it too.
void ViewerCanvas::press(const QPointF& p, bool doubleClick)
{
    PhotoViewerState& st = m_editor.state();
    m_pressPos = p;
    m_panning = false;
    if (std::optional<QUuid> corner = cornerAt(p)) {
        m_press = Press::corner;
        m_cornerId = *corner;
        return;
    }
    const qsizetype label = labelAt(p);
    if (label >= 0) {
        m_press = Press::label;
        m_labelIndex = label;
        m_labels.press(label);
        return;
    }
    if (!st.isEditing) {
        if (doubleClick) {
            st.zoom.toggle();
            // The button is still down, and this keeps its moves and release from starting a pan.
            m_press = Press::none;
            emit changed();
            return;
        }
        m_press = Press::pan;
        return;
    }
    if (st.selectedTool == ImageAnnotationTool::text) {
        // Nothing happens yet; the release places the text at the point of the press.
        m_press = Press::textTap;
        return;
    }
    m_press = Press::shape;
    // The shape starts with both ends on the same point and grows with the moves.
    m_shapes.change(p, p, imageRect());
    emit changed();
}

void ViewerCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    press(event->position(), false);
}

// Qt sends this in place of the second press, so it has to start a gesture as well.
void ViewerCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    press(event->position(), true);
}

void ViewerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    if (!(event->buttons() & Qt::LeftButton) || m_press == Press::none) {
        updateHoverCursor(p);
        return;
    }
    // Measured from the press, not from the last move: a press at 100 with moves to 110 and 130
    // gives 10, then 30.
    const QPointF t = p - m_pressPos;
    switch (m_press) {
    case Press::shape: m_shapes.change(m_pressPos, p, imageRect()); break;
    case Press::label:
        m_labels.drag(m_labelIndex, t, imageRect());
        if (m_editor.state().textDragMoved)
            setCursor(Qt::ClosedHandCursor);
        break;
    case Press::corner:
        if (t.manhattanLength() >= 1)
            m_labels.cornerResize(m_cornerId, t);
        break;
    case Press::pan:
        // The threshold only guards the start. Once panning, the pointer may come back close to
        // the press point and the picture still follows.
        if (!m_panning && std::hypot(t.x(), t.y()) < panThreshold)
            return;
        m_panning = true;
        m_editor.state().zoom.pan(t, QSizeF(size()), displaySize());
        break;
    case Press::textTap:
    case Press::none: return;
    }
    emit changed();
}

void ViewerCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    const Press pressed = m_press;
    // Cleared before the handlers and the signal run, so whatever reacts to them finds no gesture
    // in progress.
    m_press = Press::none;
    switch (pressed) {
    case Press::shape: m_shapes.end(m_pressPos, p); break;
    case Press::label:
        m_labels.release(m_labelIndex, p - m_pressPos, nowSeconds(), doubleClickSeconds());
        setCursor(Qt::ArrowCursor);
        break;
    case Press::corner: m_labels.cornerResizeEnd(); break;
    case Press::pan:
        // A press that never passed the threshold moved nothing, so there is no gesture to finish.
        if (m_panning)
            m_editor.state().zoom.finishGesture();
        break;
    case Press::textTap: m_editor.textClick(m_pressPos, imageRect()); break;
    case Press::none: return;
    }
    emit changed();
}

// Tests in the same order as press(), so the cursor announces what a click would take hold of.
void ViewerCanvas::updateHoverCursor(const QPointF& p)
{
    if (cornerAt(p))
        setCursor(Qt::CrossCursor);
    else if (labelAt(p) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

bool ViewerCanvas::event(QEvent* event)
{
    // Touchpad pinch, where the platform delivers it (often not on X11).
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        PhotoViewerState& st = m_editor.state();
        // Pinches are swallowed in edit mode, so the zoom stays put while annotating.
        if (st.isEditing)
            return true;
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture: m_pinch = 1; break;
        case Qt::ZoomNativeGesture:
            // Each event brings only its own step, while pinch() is given the total since the
            // beginning: two steps of 0.1 give 1.1 × 1.1 = 1.21.
            m_pinch *= 1 + gesture->value();
            st.zoom.pinch(m_pinch, QSizeF(size()), displaySize());
            emit changed();
            break;
        case Qt::EndNativeGesture:
            st.zoom.finishGesture();
            emit changed();
            break;
        default: break;
        }
        return true;
    }
    return QWidget::event(event);
}

void ViewerCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The picture's rectangle depends on the canvas size, so an open text box has to be placed
    // again.
    if (m_panel)
        m_panel->sync();
}

} // namespace kestrum
