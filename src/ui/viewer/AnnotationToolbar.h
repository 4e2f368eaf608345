#pragma once

#include "core/viewer/ImageAnnotationTool.h"

#include <QMap>
#include <QWidget>

class QLabel;
class QSlider;

namespace kestrum {

class ViewerIconButton;
struct PhotoViewerState;

// The floating toolbar at the top of the viewer. In edit mode: Undo, the five
// tools, the colour swatch, then the line width (shapes) or the text style
// button (text), Done and Save; in viewing mode: Edit and Save. It shows the
// state and forwards clicks; the viewer acts on them.
class AnnotationToolbar : public QWidget {
    Q_OBJECT
public:
    explicit AnnotationToolbar(QWidget* parent = nullptr);

    void sync(const PhotoViewerState& state, bool canEdit);

    // Slider positions are half points: 2..24 for widths 1..12.
    static int sliderValue(qreal width) { return qRound(width * 2); }
    static qreal widthForSlider(int value) { return value / 2.0; }
    // The width shown beside the slider: truncated to a whole number.
    static QString widthText(qreal width) { return QString::number(qint64(width)); }

    ViewerIconButton* undoButton() const { return m_undo; }
    ViewerIconButton* toolButton(ImageAnnotationTool tool) const { return m_tools.value(tool); }
    QWidget* colorSwatch() const { return m_swatch; }
    QSlider* widthSlider() const { return m_slider; }
    QLabel* widthLabel() const { return m_widthLabel; }
    ViewerIconButton* textStyleButton() const { return m_textStyle; }
    ViewerIconButton* doneButton() const { return m_done; }
    ViewerIconButton* saveButton() const { return m_save; }
    ViewerIconButton* editButton() const { return m_edit; }

signals:
    void undoClicked();
    void toolChosen(ImageAnnotationTool tool);
    void colorSwatchClicked();
    void lineWidthChanged(qreal width);
    void textStyleClicked();
    void doneClicked();
    void saveClicked();
    void editClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewerIconButton* m_undo;
    QMap<ImageAnnotationTool, ViewerIconButton*> m_tools;
    QWidget* m_swatch;
    QWidget* m_widthRow;
    QSlider* m_slider;
    QLabel* m_widthLabel;
    ViewerIconButton* m_textStyle;
    ViewerIconButton* m_done;
    ViewerIconButton* m_save;
    ViewerIconButton* m_edit;
    QList<QWidget*> m_separators;
    bool m_syncing = false;
};

} // namespace kestrum
