#pragma once

#include "ColorPopover.h"
#include "TextStylePopover.h"
#include "core/viewer/AnnotationEditor.h"
#include "core/viewer/ShapeGesture.h"
#include "core/viewer/TextLabelGestures.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace kestrum {

class AnnotationToolbar;
class FileStorageManager;
class ViewerCanvas;
class ViewerToast;
class ZoomPill;

// The content of the photo viewer window: one picture with zoom and pan and
// the annotation editor over it. Its state starts afresh with every new
// view. Saving writes the annotated picture over the prompt's image file
// (only when the file lies in the data folder) and confirms only a real
// write; leaving (close, or a new picture shown in the window) saves a
// non-empty annotation list unless the prompt was deleted meanwhile.
class PhotoViewerView : public QWidget {
    Q_OBJECT
public:
    // Asks where to save the PNG copy and calls back with the chosen path;
    // never called back when the user cancels.
    using ExportChooser = std::function<void(QWidget* parent, std::function<void(const QString&)> chosen)>;

    PhotoViewerView(const QImage& image, const std::optional<QString>& imagePath, FileStorageManager& files,
                    QWidget* parent = nullptr);
    ~PhotoViewerView() override;

    AnnotationEditor& editor() { return m_editor; }
    const PhotoViewerState& state() const { return m_editor.state(); }
    const QImage& image() const { return m_image; }
    std::optional<QString> imagePath() const { return m_imagePath; }
    ViewerCanvas* canvas() const { return m_canvas; }
    AnnotationToolbar* toolbar() const { return m_toolbar; }
    ZoomPill* zoomPill() const { return m_zoomPill; }
    ViewerToast* toast() const { return m_toast; }
    ColorPopover* colorPopover() const { return m_colorPopover; }
    TextStylePopover* textStylePopover() const { return m_textStylePopover; }

    // False while the prompt is known to be gone: then nothing is written.
    void setPromptExists(std::function<bool()> exists) { m_promptExists = std::move(exists); }
    void setExportChooser(ExportChooser chooser) { m_exportChooser = std::move(chooser); }

    // A wheel or touchpad scroll over the viewer window.
    void handleScroll(qreal deltaY, bool precise);
    // Delete and Escape; true when the key was one of them.
    bool handleCommandKey(int key);

    // Writes the annotated picture over the prompt's file; true after a real
    // write (then the toast says so), false otherwise (the toast says it
    // failed when a write was attempted).
    bool autoSaveChanges();
    // The same overwrite, then the PNG copy where the user chooses.
    void saveImage();
    // The view leaves the screen: ends a text edit and saves a non-empty list
    // once. `discard` skips the save (the prompt was deleted). False when the
    // save failed: the view stays with its annotations and says so. Asked
    // again, it tries again, and goes when the same list fails twice.
    bool disappear(bool discard = false);

    // After any change of the state: repaints and updates the controls.
    void refresh();

signals:
    void dismissRequested();
    // After the prompt's image file was really rewritten.
    void imageWritten(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutControls();
    void openColorPopover();
    void openTextStylePopover();
    void showSaved();
    void showFailure();
    enum class WriteResult { written, failed, skipped };
    WriteResult writeInPlace(const QImage& rendered);
    bool canEdit() const { return !m_image.isNull() && m_image.width() > 0 && m_image.height() > 0; }

    QImage m_image;
    std::optional<QString> m_imagePath;
    FileStorageManager& m_files;
    AnnotationEditor m_editor;
    ShapeGesture m_shapes{m_editor};
    TextLabelGestures m_labels{m_editor};
    std::function<bool()> m_promptExists;
    ExportChooser m_exportChooser;
    ViewerCanvas* m_canvas;
    AnnotationToolbar* m_toolbar;
    ZoomPill* m_zoomPill;
    ViewerToast* m_toast;
    QPointer<ColorPopover> m_colorPopover;
    QPointer<TextStylePopover> m_textStylePopover;
    bool m_gone = false;
    // The annotations whose save failed when the view was asked to leave.
    std::optional<QList<ImageAnnotation>> m_unsavedOnLeave;
};

} // namespace kestrum
