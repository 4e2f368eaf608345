/*
 * Edits one text box in place: typed text goes to the AnnotationEditor, while position, size, font
 * and colour come back from its state through sync(). The box is fixed at construction from
 * editingTextID, so the panel has to be created while that is set. Drags are handed on as offsets,
 * the strip's to the editor and the corner's to TextLabelGestures, and changed() tells the owner
 * that something moved. m_syncing keeps the panel's own writes from counting as typing.
 */
#include "InlineTextEditorPanel.h"

#include "InlineTextEdit.h"
#include "core/l10n/L10n.h"
#include "core/settings/AppLanguage.h"
#include "core/viewer/AnnotationEditor.h"
#include "core/viewer/AnnotationFonts.h"
#include "core/viewer/TextLabelGestures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace kestrum {

// The editor and the gestures are held by reference and must outlive the panel. imageRect is
// called anew at each use, so it may follow zooming and panning.
InlineTextEditorPanel::InlineTextEditorPanel(AnnotationEditor& editor, TextLabelGestures& labels,
                                             std::function<QRectF()> imageRect, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_labels(labels)
    , m_imageRect(std::move(imageRect))
    , m_edit(new InlineTextEdit(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Brings move events without a pressed button, which the cursor shapes in mouseMoveEvent()
    // need.
    setMouseTracking(true);
    if (m_editor.state().editingTextID)
        m_boxId = *m_editor.state().editingTextID;
    // setPlainText() in sync() also lands here; the flag stops that text from being sent back to
    // the editor as an edit.
    connect(m_edit, &QTextEdit::textChanged, this, [this] {
        if (m_syncing)
            return;
        m_editor.setEditedText(m_edit->toPlainText());
        measure();
        emit changed();
    });
    connect(m_edit, &InlineTextEdit::commitRequested, this, [this] {
        m_editor.finishTextEditing();
        emit changed();
    });
    connect(m_edit, &InlineTextEdit::cancelRequested, this, [this] {
        m_editor.cancelTextEditing();
        emit changed();
    });
    sync();
}

void InlineTextEditorPanel::requestFocus()
{
    m_edit->setFocus(Qt::OtherFocusReason);
    QPointer<InlineTextEdit> edit = m_edit;
    // With m_edit as its context the timer is dropped if the text area is destroyed first. The
    // focus is not set again where it already is.
    QTimer::singleShot(200, m_edit, [edit] {
        if (edit && !edit->hasFocus())
            edit->setFocus(Qt::OtherFocusReason);
    });
}

// If the box is no longer in the state, the panel stays as it was.
void InlineTextEditorPanel::sync()
{
    const PhotoViewerState& st = m_editor.state();
    const ImageAnnotation* box = st.find(m_boxId);
    if (!box)
        return;
    m_syncing = true;
    const QString text = box->text.value_or(QString());
    // Replacing the text resets the caret and the undo history, so text that merely comes back
    // from the editor after typing is left alone.
    if (m_edit->toPlainText() != text) {
        m_edit->setPlainText(text);
        m_edit->moveCursor(QTextCursor::End);
    }
    const QFont font = AnnotationFonts::font(st.selectedFontName, st.fontSize, st.textIsBold, st.textIsItalic,
                                             st.textIsUnderline);
    if (m_edit->font() != font) {
        m_edit->setFont(font);
        m_edit->document()->setDefaultFont(font);
    }
    QPalette palette = m_edit->palette();
    if (palette.color(QPalette::Text) != st.selectedColor) {
        palette.setColor(QPalette::Text, st.selectedColor);
        m_edit->setPalette(palette);
    }
    m_syncing = false;

    const QRectF r = m_imageRect();
    // startUnit is a fraction of the image: x 0.25 in an image that starts at 100 and is 800 wide
    // gives 300.
    const QPointF at(r.left() + box->startUnit.x() * r.width(), r.top() + box->startUnit.y() * r.height());
    const int w = qMax(1, qRound(box->boxWidth));
    const int h = qRound(st.textEditorHeight);
    // The strip comes on top of the text height: for 28 the panel is 44 high and the text area
    // starts at y 18, 24 high, with 2 px left free around it.
    setGeometry(qRound(at.x()), qRound(at.y()), w, h + stripHeight);
    m_edit->setGeometry(2, stripHeight + 2, qMax(1, w - 4), qMax(1, h - 4));
    // Measured only after the width is set, since the width decides where lines wrap and so how
    // high the text is.
    measure();
    update();
}

// Differences under half a pixel are ignored, so an unchanged text does not write to the state.
// The height is read back from the editor rather than reused, so the panel follows what the state
// holds.
void InlineTextEditorPanel::measure()
{
    const qreal measured = m_edit->measuredHeight();
    if (qAbs(measured - m_editor.state().textEditorHeight) < 0.5)
        return;
    m_editor.setTextEditorHeight(measured);
    const int h = qRound(m_editor.state().textEditorHeight);
    resize(width(), h + stripHeight);
    m_edit->resize(m_edit->width(), qMax(1, h - 4));
}

void InlineTextEditorPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, 64), 1));
    painter.setBrush(QColor::fromRgbF(0.12f, 0.12f, 0.14f, 0.95f));
    painter.drawRoundedRect(panel, 8, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 115));
    // The grip: three 4 px dots at x 8, 15 and 22, centred in the strip at y 6.
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QRectF(8 + i * 7, (stripHeight - 4) / 2.0, 4, 4));

    const PhotoViewerState& st = m_editor.state();
    const ImageAnnotation* box = st.find(m_boxId);
    // A box without text counts as empty, like one holding an empty string.
    if (box && box->text.value_or(QString()).isEmpty()) {
        painter.setFont(AnnotationFonts::font(st.selectedFontName, st.fontSize, false, false));
        painter.setPen(QColor(255, 255, 255, 102));
        painter.drawText(QRectF(6, stripHeight + 4, width() - 8, height() - stripHeight - 4),
                         Qt::AlignLeft | Qt::AlignTop,
                         L10n::text(QStringLiteral("editorTextPlaceholder"), currentAppLanguage()));
    }
}

void InlineTextEditorPanel::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    m_pressGlobal = event->globalPosition();
    // The corner is tested first, so it wins where a low panel lets it overlap the strip.
    if (QRectF(width() - cornerSize, height() - cornerSize, cornerSize, cornerSize).contains(p)) {
        m_drag = Drag::corner;
    } else if (p.y() < stripHeight) {
        m_drag = Drag::strip;
        // The strip drag is opened here and must be closed by endEditorStripDrag() on release. The
        // corner has no such opening call.
        m_editor.beginEditorStripDrag();
    } else {
        m_drag = Drag::none;
        m_edit->setFocus();
    }
    event->accept();
}

void InlineTextEditorPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    if (m_drag == Drag::none) {
        if (QRectF(width() - cornerSize, height() - cornerSize, cornerSize, cornerSize).contains(p))
            setCursor(Qt::CrossCursor);
        else if (p.y() < stripHeight)
            setCursor(Qt::OpenHandCursor);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    // Measured on the screen: the panel itself moves while it is dragged.
    const QPointF t = event->globalPosition() - m_pressGlobal;
    // Both drags receive the whole offset since the press, not the step since the last event. The
    // corner waits for at least one pixel, so a still click does not resize the box.
    if (m_drag == Drag::strip)
        m_editor.editorStripDrag(t, m_imageRect());
    else if (t.manhattanLength() >= 1)
        m_labels.cornerResize(m_boxId, t);
    emit changed();
}

void InlineTextEditorPanel::mouseReleaseEvent(QMouseEvent*)
{
    // m_drag still names the gesture here and selects the matching end call, so it is cleared only
    // afterwards. cornerResizeEnd() also runs when the corner was pressed but never moved.
    if (m_drag == Drag::strip)
        m_editor.endEditorStripDrag();
    else if (m_drag == Drag::corner)
        m_labels.cornerResizeEnd();
    m_drag = Drag::none;
    emit changed();
}

} // namespace kestrum
