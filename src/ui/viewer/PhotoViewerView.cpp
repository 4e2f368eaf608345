/*
 * Keeps one editor state and the controls around it in step. The handlers for the toolbar, zoom
 * pill and popovers change the state held by the editor and then call refresh(), which hands it
 * back to the canvas and the controls, so the controls are told what to show. Saving renders the
 * annotation list onto the untouched source image and passes the result to writeInPlace(), which
 * automatic saving, the save button and leaving all share. disappear() has to run before the view
 * is dropped, because the destructor saves nothing.
 */
#include "PhotoViewerView.h"

#include "AnnotationToolbar.h"
#include "ColorPopover.h"
#include "TextStylePopover.h"
#include "ViewerCanvas.h"
#include "ViewerIconButton.h"
#include "ViewerToast.h"
#include "ZoomPill.h"
#include "core/l10n/L10n.h"
#include "core/settings/AppLanguage.h"
#include "core/store/ImageChangeNotifier.h"
#include "core/viewer/AnnotatedImageWriter.h"
#include "core/viewer/AnnotationRenderer.h"

#include <QFileDialog>
#include <QKeyEvent>

namespace kestrum {
namespace {

// open() returns at once and the answer comes later through fileSelected, which a cancelled dialog
// does not emit. Closing deletes the dialog, and the stored callback goes with it.
void chooseExportPath(QWidget* parent, std::function<void(const QString&)> chosen)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(QStringLiteral("PNG (*.png)"));
    // A name typed without an extension gets one: "shot" becomes "shot.png".
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->selectFile(QStringLiteral("Kestrum_edited.png"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) { chosen(path); });
    dialog->open();
}

} // namespace

// The canvas receives references to the image, the editor and both gesture objects. They are
// declared before it in the class, so they are already constructed when it is made; keep that
// order.
PhotoViewerView::PhotoViewerView(const QImage& image, const std::optional<QString>& imagePath,
                                 FileStorageManager& files, QWidget* parent)
    : QWidget(parent)
    , m_image(image)
    , m_imagePath(imagePath)
    , m_files(files)
    , m_exportChooser(chooseExportPath)
    , m_canvas(new ViewerCanvas(m_image, m_editor, m_shapes, m_labels, this))
    , m_toolbar(new AnnotationToolbar(this))
    , m_zoomPill(new ZoomPill(this))
    , m_toast(new ViewerToast(this))
{
    setFocusPolicy(Qt::StrongFocus);
    connect(m_canvas, &ViewerCanvas::changed, this, &PhotoViewerView::refresh);
    connect(m_toolbar, &AnnotationToolbar::undoClicked, this, [this] {
        // The text edit is ended first, so undo runs with no text box open.
        m_editor.finishTextEditing();
        m_editor.undo();
        refresh();
    });
    connect(m_toolbar, &AnnotationToolbar::toolChosen, this, [this](ImageAnnotationTool tool) {
        m_editor.chooseTool(tool);
        refresh();
    });
    connect(m_toolbar, &AnnotationToolbar::colorSwatchClicked, this, &PhotoViewerView::openColorPopover);
    connect(m_toolbar, &AnnotationToolbar::lineWidthChanged, this, [this](qreal width) {
        // The state is set and the active annotation is changed separately, since the state's
        // width alone would not be carried to a shape that is already there.
        m_editor.state().lineWidth = width;
        m_editor.applyLineWidthToActive(width);
        refresh();
    });
    connect(m_toolbar, &AnnotationToolbar::textStyleClicked, this, &PhotoViewerView::openTextStylePopover);
    connect(m_toolbar, &AnnotationToolbar::doneClicked, this, [this] {
        // Only a true result from done() leads to a write; the popovers are hidden either way.
        if (m_editor.done())
            autoSaveChanges();
        if (m_colorPopover)
            m_colorPopover->hide();
        if (m_textStylePopover)
            m_textStylePopover->hide();
        refresh();
    });
    connect(m_toolbar, &AnnotationToolbar::saveClicked, this, [this] {
        // saveImage() renders the annotation list as it stands, so an open text edit has to end
        // before it.
        m_editor.finishTextEditing();
        refresh();
        saveImage();
    });
    connect(m_toolbar, &AnnotationToolbar::editClicked, this, [this] {
        m_editor.enterEditMode();
        refresh();
    });
    connect(m_zoomPill, &ZoomPill::zoomOutClicked, this, [this] {
        m_editor.state().zoom.step(-ViewerZoom::pillStep);
        refresh();
    });
    connect(m_zoomPill, &ZoomPill::zoomInClicked, this, [this] {
        m_editor.state().zoom.step(ViewerZoom::pillStep);
        refresh();
    });
    connect(m_zoomPill, &ZoomPill::resetClicked, this, [this] {
        m_editor.state().zoom.reset();
        refresh();
    });
    m_toast->raise();
    refresh();
}

// The popovers are created without a parent, so Qt's deletion of child widgets does not reach
// them. The pointers are null when a popover was never opened.
PhotoViewerView::~PhotoViewerView()
{
    if (m_colorPopover)
        delete m_colorPopover;
    if (m_textStylePopover)
        delete m_textStylePopover;
}

// Call this after changing the state. Hidden popovers are skipped because opening one loads the
// current state anyway. The layout comes last, as syncing the toolbar may change the size that it
// is centred by.
void PhotoViewerView::refresh()
{
    m_canvas->sync();
    m_toolbar->sync(m_editor.state(), canEdit());
    m_zoomPill->setScale(m_editor.state().zoom.scale);
    if (m_textStylePopover && m_textStylePopover->isVisible())
        m_textStylePopover->sync(m_editor.state());
    if (m_colorPopover && m_colorPopover->isVisible())
        m_colorPopover->setColor(m_editor.state().selectedColor);
    layoutControls();
}

// The canvas fills the view and the controls float over it, so the order of the raise() calls
// decides the stacking, with the toast on top. In a view 1000 wide, a toolbar 400 wide starts at
// (1000 - 400) / 2 = 300.
void PhotoViewerView::layoutControls()
{
    m_canvas->setGeometry(rect());
    m_toolbar->adjustSize();
    m_toolbar->move((width() - m_toolbar->width()) / 2, 10);
    m_toolbar->raise();
    m_zoomPill->adjustSize();
    m_zoomPill->move(width() - m_zoomPill->width() - 10, height() - m_zoomPill->height() - 10);
    m_zoomPill->raise();
    if (m_toast->isVisible())
        m_toast->move((width() - m_toast->width()) / 2, (height() - m_toast->height()) / 2);
    m_toast->raise();
}

void PhotoViewerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
    m_canvas->sync();
}

// The popover is made at the first click and reused, so its signal is connected just once.
void PhotoViewerView::openColorPopover()
{
    if (!m_colorPopover) {
        m_colorPopover = new ColorPopover(nullptr);
        connect(m_colorPopover, &ColorPopover::colorPicked, this, [this](const QColor& color) {
            m_editor.state().selectedColor = color;
            m_editor.applyColorToActive(color);
            refresh();
        });
    }
    QWidget* swatch = m_toolbar->colorSwatch();
    // A parentless popover is placed in screen coordinates, here 10 pixels left of the swatch and
    // 8 below it.
    m_colorPopover->popup(m_editor.state().selectedColor, swatch->mapToGlobal(QPoint(-10, swatch->height() + 8)));
}

void PhotoViewerView::openTextStylePopover()
{
    if (!m_textStylePopover) {
        m_textStylePopover = new TextStylePopover(nullptr);
        // Copied into the handlers below. They write the state first, because apply() takes no
        // value and relies on the state already holding the new style.
        auto apply = [this] {
            m_editor.applyTextStyleToActive();
            refresh();
        };
        connect(m_textStylePopover, &TextStylePopover::familyChosen, this, [this, apply](const QString& family) {
            m_editor.state().selectedFontName = family;
            apply();
        });
        connect(m_textStylePopover, &TextStylePopover::sizeChosen, this, [this, apply](int size) {
            m_editor.state().fontSize = size;
            apply();
        });
        connect(m_textStylePopover, &TextStylePopover::boldToggled, this, [this, apply] {
            // The toggle signals carry no value, so the new setting is the opposite of the one in
            // the state; the refresh then updates the button.
            m_editor.state().textIsBold = !m_editor.state().textIsBold;
            apply();
        });
        connect(m_textStylePopover, &TextStylePopover::italicToggled, this, [this, apply] {
            m_editor.state().textIsItalic = !m_editor.state().textIsItalic;
            apply();
        });
        connect(m_textStylePopover, &TextStylePopover::underlineToggled, this, [this, apply] {
            m_editor.state().textIsUnderline = !m_editor.state().textIsUnderline;
            apply();
        });
    }
    // refresh() passes over a hidden popover, so it may show an old style until it is synced here.
    m_textStylePopover->sync(m_editor.state());
    QWidget* button = m_toolbar->textStyleButton();
    m_textStylePopover->move(button->mapToGlobal(QPoint(-10, button->height() + 8)));
    m_textStylePopover->show();
}

void PhotoViewerView::handleScroll(qreal deltaY, bool precise)
{
    m_editor.state().zoom.scroll(deltaY, precise, QSizeF(m_canvas->size()), m_canvas->displaySize());
    refresh();
}

// Both keys count as handled even if the editor had nothing to do, so they travel no further.
// Escape asks for the window to be dismissed only when the editor reports that outcome, and after
// the refresh.
bool PhotoViewerView::handleCommandKey(int key)
{
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        m_editor.deleteCommand();
        refresh();
        return true;
    }
    if (key == Qt::Key_Escape) {
        const AnnotationEditor::EscapeOutcome outcome = m_editor.escapeCommand();
        refresh();
        if (outcome == AnnotationEditor::EscapeOutcome::dismiss)
            emit dismissRequested();
        return true;
    }
    return false;
}

void PhotoViewerView::keyPressEvent(QKeyEvent* event)
{
    // With a modifier held, as in Ctrl+Backspace, the key goes to the default handling.
    if (event->modifiers() == Qt::NoModifier && handleCommandKey(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// "Skipped" means there was nothing to write to: no path, a view that has already left, or a
// prompt that is gone. Callers show no message for it, unlike for a failure. Without a
// promptExists callback the prompt counts as existing.
PhotoViewerView::WriteResult PhotoViewerView::writeInPlace(const QImage& rendered)
{
    if (!m_imagePath || m_gone || (m_promptExists && !m_promptExists()))
        return WriteResult::skipped;
    const AnnotatedImageWriter::Outcome outcome =
        AnnotatedImageWriter::replacePromptImage(m_files, *m_imagePath, rendered);
    if (outcome != AnnotatedImageWriter::Outcome::written)
        return WriteResult::failed;
    // Both announcements come after the write has succeeded, so a listener that reloads the file
    // finds the new picture.
    emit imageWritten(*m_imagePath);
    ImageChangeNotifier::shared().notifyImageChanged(*m_imagePath);
    return WriteResult::written;
}

bool PhotoViewerView::autoSaveChanges()
{
    if (!canEdit())
        return false;
    const QImage rendered = AnnotationRenderer::render(m_image, m_editor.state().annotations);
    if (rendered.isNull())
        return false;
    switch (writeInPlace(rendered)) {
    case WriteResult::written: showSaved(); return true;
    case WriteResult::failed: showFailure(); return false;
    case WriteResult::skipped: return false;
    }
    return false;
}

// The picture is rendered once and used for both the overwrite and the copy. The copy is offered
// whatever the overwrite returned, so a picture without a path can still be exported.
void PhotoViewerView::saveImage()
{
    if (!canEdit())
        return;
    const QImage rendered = AnnotationRenderer::render(m_image, m_editor.state().annotations);
    if (rendered.isNull())
        return;
    switch (writeInPlace(rendered)) {
    case WriteResult::written: showSaved(); break;
    case WriteResult::failed: showFailure(); break;
    case WriteResult::skipped: break;
    }
    const std::optional<QByteArray> png = AnnotatedImageWriter::pngData(rendered);
    if (!png) {
        showFailure();
        return;
    }
    // The chooser may answer after this view is gone. The callback therefore holds its own bytes
    // and a guarded pointer: the file is still written, and only the toast is left out.
    QPointer<PhotoViewerView> self(this);
    const QByteArray bytes = *png;
    m_exportChooser(this, [self, bytes](const QString& path) {
        const bool written = AnnotatedImageWriter::writeExport(path, bytes);
        if (!self)
            return;
        if (written)
            self->showSaved();
        else
            self->showFailure();
    });
}

// layoutControls() centres the toast only while it is visible, so it has to follow showMessage().
void PhotoViewerView::showSaved()
{
    m_toast->showMessage(L10n::text(QStringLiteral("editorImageSaved"), currentAppLanguage()), false);
    layoutControls();
}

void PhotoViewerView::showFailure()
{
    m_toast->showMessage(L10n::text(QStringLiteral("photoSaveFailed"), currentAppLanguage()), true);
    layoutControls();
}

// A view that has left returns true at once, so a second call cannot write again.
bool PhotoViewerView::disappear(bool discard)
{
    if (m_gone)
        return true;
    // Ended before the list is checked, so the empty test and the rendering see the list as the
    // finished edit leaves it.
    m_editor.finishTextEditing();
    const QList<ImageAnnotation>& annotations = m_editor.state().annotations;
    if (!discard && !annotations.isEmpty() && m_imagePath && canEdit()) {
        const QImage rendered = AnnotationRenderer::render(m_image, annotations);
        // Leaving after a failed write would lose the annotations without a
        // word: stay and say so. Asked again for the same list, the user has
        // been told; go.
        if (!rendered.isNull() && writeInPlace(rendered) == WriteResult::failed
            && m_unsavedOnLeave != annotations) {
            // At the first failure nothing is stored, which compares unequal to any list, so the
            // view stays. If list A fails twice the view goes, but if the user adds to it in
            // between, the longer list differs from A and a failure holds the view once more.
            m_unsavedOnLeave = annotations;
            showFailure();
            refresh();
            return false;
        }
    }
    // Set only after the save, because writeInPlace() skips a view marked as gone.
    m_gone = true;
    if (m_colorPopover)
        m_colorPopover->hide();
    if (m_textStylePopover)
        m_textStylePopover->hide();
    return true;
}

} // namespace kestrum
