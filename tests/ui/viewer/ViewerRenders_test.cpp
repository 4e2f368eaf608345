// Renders the photo viewer for people to look at: edit mode with every kind
// of annotation, a text box being edited, the viewing mode zoomed in, the
// colour popover and a saved picture. They go to
// $KESTRUM_REVIEW_IMAGES_DIR/viewer when it is set (the committed copies
// live in docs/images/viewer), else nowhere; the checks run either way.
#include "core/store/FileStorageManager.h"
#include "core/viewer/AnnotationRenderer.h"
#include "ui/viewer/AnnotationToolbar.h"
#include "ui/viewer/ColorPopover.h"
#include "ui/viewer/InlineTextEditorPanel.h"
#include "ui/viewer/PhotoViewerView.h"
#include "ui/viewer/ViewerCanvas.h"
#include "ui/viewer/ZoomPill.h"

#include "ui/viewer/ViewerIconButton.h"

#include <QDir>
#include <QSlider>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Something that looks like a captured window: a title bar, a sidebar and
// lines of text on a light page.
QImage screenshot()
{
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(QColor(246, 246, 248));
    QPainter p(&image);
    p.fillRect(0, 0, 1280, 44, QColor(226, 226, 230));
    p.fillRect(0, 44, 260, 756, QColor(236, 236, 240));
    p.setPen(QColor(60, 60, 67));
    QFont font;
    font.setPixelSize(22);
    p.setFont(font);
    p.drawText(300, 100, QStringLiteral("Quarterly report"));
    font.setPixelSize(15);
    p.setFont(font);
    for (int i = 0; i < 14; ++i)
        p.fillRect(300, 140 + i * 34, 700 - (i % 4) * 90, 12, QColor(200, 200, 206));
    for (int i = 0; i < 9; ++i)
        p.fillRect(24, 80 + i * 40, 180, 14, QColor(210, 210, 216));
    p.fillRect(1040, 140, 200, 260, QColor(90, 140, 220));
    return image;
}

void save(const QImage& image, const QString& name)
{
    const QString root = qEnvironmentVariable("KESTRUM_REVIEW_IMAGES_DIR");
    if (root.isEmpty())
        return;
    QDir().mkpath(root + "/viewer");
    EXPECT_TRUE(image.save(root + "/viewer/" + name));
}

struct RenderFixture : ::testing::Test {
    QTemporaryDir dir;
    FileStorageManager files{dir.filePath("Data")};
    std::unique_ptr<PhotoViewerView> view;

    void SetUp() override
    {
        view = std::make_unique<PhotoViewerView>(screenshot(), std::nullopt, files);
        view->resize(1000, 720);
        view->show();
        view->refresh();
    }

    QList<ImageAnnotation> sample()
    {
        QList<ImageAnnotation> list{
            ImageAnnotation::shape(ImageAnnotationTool::rect, {0.22, 0.13}, {0.56, 0.22}, QColor(255, 69, 58), 3),
            ImageAnnotation::shape(ImageAnnotationTool::ellipse, {0.80, 0.16}, {0.98, 0.52}, QColor(48, 209, 88), 4),
            ImageAnnotation::shape(ImageAnnotationTool::line, {0.24, 0.70}, {0.60, 0.70}, QColor(255, 214, 10), 5),
            ImageAnnotation::shape(ImageAnnotationTool::arrow, {0.62, 0.62}, {0.80, 0.45}, QColor(10, 132, 255), 4)};
        ImageAnnotation text = ImageAnnotation::textBox({0.24, 0.78}, QColor(255, 69, 58), 3, "System Font", 22);
        text.text = QStringLiteral("Numbers for March are missing here");
        text.isBold = true;
        list << text;
        return list;
    }
};

QRgb pixelAt(const QImage& image, QPointF p)
{
    return image.pixel(p.toPoint());
}

} // namespace

TEST_F(RenderFixture, EditModeWithEveryKindOfAnnotation)
{
    view->editor().state().annotations = sample();
    view->editor().state().activeAnnotationID = view->editor().state().annotations[0].id;
    view->refresh();
    const QImage shot = view->grab().toImage();
    save(shot, "viewer-edit-shapes.png");

    const QRectF r = view->canvas()->imageRect();
    // The rectangle's left side, the selection handle at its corner, the text.
    const QRgb side = pixelAt(shot, QPointF(r.left() + 0.22 * r.width(), r.top() + 0.18 * r.height()));
    EXPECT_GT(qRed(side), 200);
    EXPECT_LT(qGreen(side), 120);
    const QRgb handle = pixelAt(shot, QPointF(r.left() + 0.22 * r.width(), r.top() + 0.13 * r.height()));
    EXPECT_GT(qGray(handle), 200);
    // The toolbar sits at the top centre, over the dark strip above the picture.
    const QRect bar = view->toolbar()->geometry();
    EXPECT_EQ(bar.top(), 10);
    EXPECT_NEAR(bar.center().x(), 500, 2);
    EXPECT_TRUE(view->toolbar()->widthSlider()->isVisible());
    EXPECT_TRUE(view->zoomPill()->isVisible());
    EXPECT_EQ(view->zoomPill()->geometry().right(), 1000 - 10 - 1);
}

TEST_F(RenderFixture, TextBoxBeingEdited)
{
    view->editor().state().annotations = sample();
    view->editor().chooseTool(ImageAnnotationTool::text);
    view->editor().startTextEdit(QPointF(0.55, 0.30));
    view->refresh();
    const QImage shot = view->grab().toImage();
    save(shot, "viewer-text-editing.png");

    InlineTextEditorPanel* panel = view->canvas()->editorPanel();
    ASSERT_TRUE(panel);
    // The dark panel, its top-left corner at the box's point.
    const QRectF r = view->canvas()->imageRect();
    EXPECT_NEAR(panel->x(), r.left() + 0.55 * r.width(), 1);
    EXPECT_NEAR(panel->y(), r.top() + 0.30 * r.height(), 1);
    EXPECT_EQ(panel->width(), 260);
    EXPECT_GE(panel->height(), 44);
    const QRgb inside = shot.pixel(panel->geometry().center());
    EXPECT_LT(qGray(inside), 60);
    EXPECT_TRUE(view->toolbar()->textStyleButton()->isVisible());
    EXPECT_FALSE(view->toolbar()->widthSlider()->isVisible());
}

TEST_F(RenderFixture, ViewingModeZoomedIn)
{
    view->editor().state().annotations = sample();
    view->editor().done();
    view->editor().state().zoom.toggle();
    view->refresh();
    const QImage shot = view->grab().toImage();
    save(shot, "viewer-view-mode-zoomed.png");
    EXPECT_EQ(view->zoomPill()->percentText(), QString("250%"));
    EXPECT_TRUE(view->toolbar()->editButton()->isVisible());
    EXPECT_FALSE(view->toolbar()->doneButton()->isVisible());
    // Zoomed in, the picture covers the whole canvas.
    EXPECT_TRUE(view->canvas()->imageRect().contains(QRectF(view->canvas()->rect())));
}

TEST_F(RenderFixture, ColourPopover)
{
    ColorPopover popover;
    popover.popup(QColor(255, 69, 58), QPoint(0, 0));
    const QImage shot = popover.grab().toImage();
    save(shot, "viewer-color-popover.png");
    EXPECT_EQ(shot.width(), ColorPopover::popoverWidth);
    // The field's top-right corner shows the pure hue; its bottom is black.
    const QRect field = popover.fieldRect();
    const QRgb hue = shot.pixel(field.right() - 3, field.top() + 2);
    EXPECT_GT(qRed(hue), 220);
    EXPECT_LT(qGreen(hue), 110);
    EXPECT_LT(qGray(shot.pixel(field.center().x(), field.bottom() - 1)), 20);
    // The second preset is grey.
    const QRgb grey = shot.pixel(popover.presetRect(1).center());
    EXPECT_NEAR(qRed(grey), 142, 4);
    popover.hide();
}

TEST_F(RenderFixture, SavedPicture)
{
    const QImage saved = AnnotationRenderer::render(screenshot(), sample());
    save(saved, "viewer-saved-picture.png");
    ASSERT_EQ(saved.size(), QSize(1280, 800));
    const QRgb side = saved.pixel(qRound(0.22 * 1280), qRound(0.18 * 800));
    EXPECT_GT(qRed(side), 200);
    EXPECT_LT(qGreen(side), 120);
}
