/*
 * Drives the photo viewer with mouse, key and wheel events and checks its state, its controls and
 * the picture file. A test opens the viewer, mostly draws on the canvas, then saves or leaves by a
 * button, Escape or closing the window, and compares the file's bytes or pixels. Canvas points are
 * given as fractions of the picture, which is 400 by 300 and grey, so (0.25, 0.5) is pixel (100,
 * 150). Views and windows go away through the event loop, hence the waits on guarded pointers.
 * Failing saves are brought about with FileSizeLimit, for as long as such an object lives.
 */
#include "ViewerFixture.h"
#include "../../core/viewer/FileSizeLimit.h"
#include "core/store/ImageChangeNotifier.h"
#include "core/viewer/AnnotationRenderer.h"
#include "ui/viewer/AnnotationToolbar.h"
#include "ui/viewer/InlineTextEdit.h"
#include "ui/viewer/InlineTextEditorPanel.h"
#include "ui/viewer/ViewerIconButton.h"
#include "ui/viewer/ViewerToast.h"
#include "ui/viewer/ZoomPill.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QWheelEvent>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Sends the event straight to the widget, at its middle, without the window system. An angle of
// 120 is one notch of a common mouse wheel; a pixel delta and a phase make it look like a touch
// pad.
void sendWheel(QWidget* w, QPoint angle, QPoint pixel = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(pos, w->mapToGlobal(pos), pixel, angle, Qt::NoButton, Qt::NoModifier, phase, false);
    // sendEvent() returns after the event is handled, so the event can live on the stack and the
    // caller can check the state at once.
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST_F(ViewerFixture, ATextBoxIsTypedCommittedCancelledAndUndone)
{
    PhotoViewerView* view = open();
    ASSERT_TRUE(view);
    ViewerCanvas* canvas = view->canvas();
    QTest::mouseClick(view->toolbar()->toolButton(ImageAnnotationTool::text), Qt::LeftButton);
    ASSERT_EQ(view->state().selectedTool, ImageAnnotationTool::text);

    // A click on bare picture with the text tool both makes a box and opens its editor.
    click(canvas, at(canvas, {0.3, 0.4}));
    ASSERT_TRUE(view->state().editingTextID);
    ASSERT_EQ(view->state().annotations.size(), 1);
    InlineTextEditorPanel* panel = canvas->editorPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    QTest::keyClicks(panel->textEdit(), "Hello");
    // Each key reaches the annotation while it is typed, before anything is committed.
    EXPECT_EQ(view->state().annotations[0].text, QString("Hello"));
    QTest::keyClick(panel->textEdit(), Qt::Key_Return);
    // The id is kept because committing ends the edit but leaves the box selected, and a later
    // click must open this very box.
    const QUuid box = view->state().annotations[0].id;
    EXPECT_FALSE(view->state().editingTextID);
    EXPECT_EQ(view->state().activeAnnotationID, box);
    EXPECT_EQ(view->state().annotations[0].text, QString("Hello"));
    // The panel is not gone when the key returns, so the test lets the event loop run until it is.
    QTRY_VERIFY(!canvas->editorPanel());

    // Open it again, type, and cancel: the old text comes back.
    click(canvas, at(canvas, {0.31, 0.41}));
    // The click is one hundredth to the right of and below the first one, which falls on the
    // label. The box is opened again instead of a second one being made.
    ASSERT_EQ(view->state().editingTextID, box);
    panel = canvas->editorPanel();
    ASSERT_TRUE(panel);
    QTest::keyClicks(panel->textEdit(), " world");
    EXPECT_EQ(view->state().annotations[0].text, QString("Hello world"));
    QTest::keyClick(panel->textEdit(), Qt::Key_Escape);
    EXPECT_FALSE(view->state().editingTextID);
    EXPECT_EQ(view->state().annotations[0].text, QString("Hello"));

    // Undo goes back snapshot by snapshot (the press on the label and the
    // opening of the edit each took one) to the list before the box.
    int undos = 0;
    // The limit of 10 ends the loop if the button never becomes disabled.
    while (view->toolbar()->undoButton()->isEnabled() && undos < 10) {
        // The box is there before each undo, the last included: only the oldest snapshot is
        // without it.
        EXPECT_EQ(view->state().annotations.size(), 1);
        QTest::mouseClick(view->toolbar()->undoButton(), Qt::LeftButton);
        ++undos;
    }
    // One for making the box, one for the press on the label and one for opening the edit. Typing
    // and the cancelled edit add none.
    EXPECT_EQ(undos, 3);
    EXPECT_TRUE(view->state().annotations.isEmpty());
}

TEST_F(ViewerFixture, ShiftReturnStartsANewLineAndTheEditorGrows)
{
    PhotoViewerView* view = open();
    // The tool is set on the editor directly, not by its button, so refresh() follows to bring the
    // view in line with the state.
    view->editor().chooseTool(ImageAnnotationTool::text);
    view->refresh();
    click(view->canvas(), at(view->canvas(), {0.5, 0.5}));
    InlineTextEditorPanel* panel = view->canvas()->editorPanel();
    ASSERT_TRUE(panel);
    // Taken before any typing, as the measure for the growth below.
    const int oneLine = panel->height();
    EXPECT_GE(oneLine, 28 + InlineTextEditorPanel::stripHeight);
    QTest::keyClicks(panel->textEdit(), "one");
    // Return alone would commit the box; with Shift it goes into the text as a line break and the
    // edit goes on.
    QTest::keyClick(panel->textEdit(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(panel->textEdit(), "two");
    EXPECT_EQ(view->state().annotations[0].text, QString("one\ntwo"));
    EXPECT_TRUE(view->state().editingTextID);
    EXPECT_GT(panel->height(), oneLine);
}

TEST_F(ViewerFixture, ACommittedBoxWithALineBreakIsDrawnOnTwoLines)
{
    PhotoViewerView* view = open();
    view->editor().chooseTool(ImageAnnotationTool::text);
    view->refresh();
    click(view->canvas(), at(view->canvas(), {0.1, 0.1}));
    InlineTextEditorPanel* panel = view->canvas()->editorPanel();
    ASSERT_TRUE(panel);
    QTest::keyClicks(panel->textEdit(), "one");
    // A copy by value, taken while the text is still "one". The annotation in the state goes on to
    // get its second line.
    ImageAnnotation oneLine = view->state().annotations[0];
    QTest::keyClick(panel->textEdit(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(panel->textEdit(), "two");
    QTest::keyClick(panel->textEdit(), Qt::Key_Return);
    ASSERT_FALSE(view->state().editingTextID);
    const ImageAnnotation twoLines = view->state().annotations[0];
    ASSERT_EQ(twoLines.text, QString("one\ntwo"));
    // labelRect() measures the annotation it is given, so it also works for the copy, which is no
    // longer in the state.
    const qreal lineHeight = view->canvas()->labelRect(oneLine).height();
    EXPECT_NEAR(view->canvas()->labelRect(twoLines).height(), 2 * lineHeight, 1);
}

TEST_F(ViewerFixture, TypingReachesTheBoxFromTheViewerButNeverFromOtherWindows)
{
    PhotoViewerView* view = open();
    view->editor().chooseTool(ImageAnnotationTool::text);
    view->refresh();
    click(view->canvas(), at(view->canvas(), {0.5, 0.5}));
    ASSERT_TRUE(view->state().editingTextID);

    // A toolbar control of the viewer window has the keys: they go into the box.
    QTest::keyClicks(view->toolbar()->saveButton(), "ab");
    EXPECT_EQ(view->state().annotations[0].text, QString("ab"));

    // A window of its own, outside the viewer: its keys must stay with it although a box is still
    // being edited.
    QLineEdit other;
    other.show();
    QTest::keyClicks(&other, "zz");
    EXPECT_EQ(other.text(), QString("zz"));
    EXPECT_EQ(view->state().annotations[0].text, QString("ab"));
}

TEST_F(ViewerFixture, DrawnShapesAreSelectedMovedDeletedAndEscapeClosesLast)
{
    PhotoViewerView* view = open();
    ViewerCanvas* canvas = view->canvas();
    // No tool is chosen first: a fresh viewer starts with the rectangle.
    drag(canvas, at(canvas, {0.2, 0.2}), at(canvas, {0.5, 0.6}));
    ASSERT_EQ(view->state().annotations.size(), 1);
    EXPECT_EQ(view->state().annotations[0].tool, ImageAnnotationTool::rect);
    const QPointF before = view->state().annotations[0].startUnit;
    // The press is at the middle of the rectangle, (0.2 + 0.5) / 2 = 0.35 and (0.2 + 0.6) / 2 =
    // 0.4, so the drag moves it by 0.1 instead of drawing another.
    drag(canvas, at(canvas, {0.35, 0.4}), at(canvas, {0.45, 0.4}));
    EXPECT_NEAR(view->state().annotations[0].startUnit.x(), before.x() + 0.1, 1e-6);

    // The moved shape is still selected, which is what Delete acts on.
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(view->state().annotations.isEmpty());

    // The guarded pointer turns null when the window is destroyed, so the end of the window can be
    // waited for.
    QPointer<PhotoViewerWindow> window = manager->viewerWindow();
    drag(canvas, at(canvas, {0.2, 0.2}), at(canvas, {0.5, 0.6}));
    QTest::keyClick(view, Qt::Key_Escape); // deselect
    EXPECT_FALSE(view->state().activeAnnotationID);
    QTest::keyClick(view, Qt::Key_Escape); // leave edit mode
    EXPECT_FALSE(view->state().isEditing);
    EXPECT_TRUE(view->toolbar()->editButton()->isVisible());
    // Read after edit mode has been left, so that a difference at the end comes from the closing
    // itself.
    const QByteArray original = fileBytes();
    QTest::keyClick(view, Qt::Key_Escape); // close
    QTRY_VERIFY(!window);
    EXPECT_FALSE(manager->viewerWindow());
    // Closing with an annotation saved it into the picture.
    EXPECT_NE(fileBytes(), original);
}

TEST_F(ViewerFixture, TheWheelZoomsTheViewerOnlyAndMomentumIsIgnored)
{
    PhotoViewerView* view = open();
    sendWheel(view->canvas(), QPoint(0, 120));
    EXPECT_NEAR(view->state().zoom.scale, 1.12, 1e-9);
    EXPECT_EQ(view->zoomPill()->percentText(), QString("112%"));
    // A wheel turn over a toolbar control zooms as well, and steps multiply: 1.12 * 1.12 = 1.2544.
    sendWheel(view->toolbar()->widthSlider(), QPoint(0, 120));
    EXPECT_NEAR(view->state().zoom.scale, 1.12 * 1.12, 1e-9);
    EXPECT_EQ(view->state().lineWidth, 3); // the slider did not scroll
    // The deltas are not zero, so it is the momentum phase that keeps the zoom as it was.
    sendWheel(view->canvas(), QPoint(0, 120), QPoint(0, 10), Qt::ScrollMomentum);
    EXPECT_NEAR(view->state().zoom.scale, 1.12 * 1.12, 1e-9);
    // A touch pad step with a pixel delta of 10 multiplies the zoom by 1.3, not by the 1.12 of a
    // wheel notch.
    sendWheel(view->canvas(), QPoint(0, 10), QPoint(0, 10), Qt::ScrollUpdate);
    EXPECT_NEAR(view->state().zoom.scale, 1.12 * 1.12 * 1.3, 1e-9);

    // A slider in another window must still take the wheel itself: the viewer may not catch it for
    // the whole application.
    QSlider elsewhere(Qt::Horizontal);
    elsewhere.setRange(0, 100);
    elsewhere.setValue(50);
    elsewhere.show();
    sendWheel(&elsewhere, QPoint(0, 120));
    EXPECT_NE(elsewhere.value(), 50);
}

TEST_F(ViewerFixture, ShowingAgainReusesTheWindowWithAFreshViewer)
{
    PhotoViewerView* first = open();
    drag(first->canvas(), at(first->canvas(), {0.2, 0.2}), at(first->canvas(), {0.5, 0.6}));
    // The zoom is moved away from 1, and a shape is drawn, so that a state carried over to the
    // next viewer would show.
    first->editor().state().zoom.step(0.5);
    PhotoViewerWindow* window = manager->viewerWindow();
    window->resize(700, 500);
    window->move(40, 30);
    // Read back after the move and resize, because the window may settle on other values than
    // those asked for.
    const QRect geometry = window->geometry();
    QPointer<PhotoViewerView> old = first;

    // Shown without a prompt, with a picture and a title only. The window stays and keeps its
    // place, while the view in it is replaced.
    manager->show(QImage(), QStringLiteral("Second"), std::nullopt);
    EXPECT_EQ(manager->viewerWindow(), window);
    EXPECT_EQ(window->windowTitle(), QString("Second"));
    EXPECT_EQ(window->geometry(), geometry);
    PhotoViewerView* second = manager->view();
    ASSERT_NE(second, first);
    EXPECT_TRUE(second->state().annotations.isEmpty());
    EXPECT_TRUE(second->state().undoStack.isEmpty());
    EXPECT_EQ(second->state().zoom.scale, 1);
    EXPECT_TRUE(second->state().isEditing);
    EXPECT_EQ(second->state().selectedTool, ImageAnnotationTool::rect);
    EXPECT_EQ(second->state().lineWidth, 3);
    EXPECT_EQ(second->state().selectedFontName, QString("System Font"));
    EXPECT_EQ(second->state().fontSize, 18);
    // The replaced view is destroyed later by the event loop, not inside show().
    QTRY_VERIFY(!old);

    // The size chosen by hand lasts only as long as the window: after closing, a new one starts at
    // the default size.
    window->close();
    QTRY_VERIFY(!manager->viewerWindow());
    open();
    ASSERT_TRUE(manager->viewerWindow());
    EXPECT_EQ(manager->viewerWindow()->size(), PhotoViewerWindow::defaultSize);
}

TEST_F(ViewerFixture, ClosingWritesOnlyWhenThereAreAnnotations)
{
    const QByteArray original = fileBytes();
    open();
    // Closing a viewer in which nothing was drawn must leave the file the same byte for byte.
    manager->viewerWindow()->close();
    QTRY_VERIFY(!manager->viewerWindow());
    EXPECT_EQ(fileBytes(), original);

    PhotoViewerView* view = open();
    // The spies are set up before the drawing and the closing, and they keep what they recorded
    // after the view that sent it is gone.
    QSignalSpy written(view, &PhotoViewerView::imageWritten);
    QSignalSpy announced(&ImageChangeNotifier::shared(), &ImageChangeNotifier::imageDidChange);
    drag(view->canvas(), at(view->canvas(), {0.25, 0.25}), at(view->canvas(), {0.75, 0.75}));
    manager->viewerWindow()->close();
    QTRY_VERIFY(!manager->viewerWindow());
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.at(0).at(0).toString(), imagePath);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.at(0).at(0).toString(), imagePath);
    const QImage saved(imagePath);
    ASSERT_EQ(saved.size(), QSize(400, 300));
    // The rectangle runs from 0.25 to 0.75: 0.25 * 400 = 100 is its left side and 150 is half the
    // height, away from the corners.
    const QRgb edge = saved.pixel(100, 150); // left side of the rectangle
    // The picture was grey with 128 in each channel. The stroke raises red and lowers green, so
    // both are needed to tell it from the picture or from white.
    EXPECT_GT(qRed(edge), 200);
    EXPECT_LT(qGreen(edge), 110);
    // Column 50 lies left of the rectangle and must still be the grey of the picture, apart from
    // small changes by the encoding.
    const QRgb outside = saved.pixel(50, 150);
    EXPECT_NEAR(qRed(outside), 128, 8);
    // The store's cache gives the new picture at once.
    EXPECT_GT(qRed(files->loadImage(imagePath)->pixel(100, 150)), 200);
}

TEST_F(ViewerFixture, AFailedWriteKeepsThePictureAndSaysSo)
{
    PhotoViewerView* view = open();
    const QByteArray original = fileBytes();
    drag(view->canvas(), at(view->canvas(), {0.25, 0.25}), at(view->canvas(), {0.75, 0.75}));
    QSignalSpy written(view, &PhotoViewerView::imageWritten);
    QSignalSpy announced(&ImageChangeNotifier::shared(), &ImageChangeNotifier::imageDidChange);
    {
        // The limit ends with this block, so that only the save runs under it and not the checks
        // below.
        FileSizeLimit full(200);
        // If the limit were not in force the save would succeed, and the test would say nothing
        // about failures.
        ASSERT_TRUE(full.isActive());
        QTest::mouseClick(view->toolbar()->doneButton(), Qt::LeftButton);
    }
    EXPECT_EQ(fileBytes(), original);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_TRUE(view->toast()->isVisible());
    EXPECT_TRUE(view->toast()->isFailure());
    EXPECT_EQ(view->toast()->text(), QString("Failed to save photo"));
    // Edit mode ends with Done even though the save failed; the toast is what tells the user.
    EXPECT_FALSE(view->state().isEditing);
}

TEST_F(ViewerFixture, DoneSavesAndConfirmsAndDoneWithoutAnnotationsWritesNothing)
{
    PhotoViewerView* view = open();
    const QByteArray original = fileBytes();
    // Nothing is drawn yet, so Done only leaves edit mode: no write and no toast.
    QTest::mouseClick(view->toolbar()->doneButton(), Qt::LeftButton);
    EXPECT_EQ(fileBytes(), original);
    EXPECT_FALSE(view->toast()->isVisible());
    EXPECT_FALSE(view->state().isEditing);

    QTest::mouseClick(view->toolbar()->editButton(), Qt::LeftButton);
    ASSERT_TRUE(view->state().isEditing);
    drag(view->canvas(), at(view->canvas(), {0.25, 0.25}), at(view->canvas(), {0.75, 0.75}));
    QTest::mouseClick(view->toolbar()->doneButton(), Qt::LeftButton);
    EXPECT_NE(fileBytes(), original);
    EXPECT_TRUE(view->toast()->isVisible());
    EXPECT_FALSE(view->toast()->isFailure());
    EXPECT_EQ(view->toast()->text(), QString("Image saved"));
    // The toast goes away by itself, without a click, within five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!view->toast()->isVisible(), 5000);
}

TEST_F(ViewerFixture, SaveWritesInPlaceAndThePngCopyWhereChosen)
{
    PhotoViewerView* view = open();
    const QString target = dir.filePath("Kestrum_edited.png");
    // Answers in place of a file dialog, at once and in the same call, so the copy is written by
    // the time the click returns. The path is captured by value, as the view keeps the function.
    view->setExportChooser([target](QWidget*, std::function<void(const QString&)> chosen) { chosen(target); });
    drag(view->canvas(), at(view->canvas(), {0.25, 0.25}), at(view->canvas(), {0.75, 0.75}));
    QTest::mouseClick(view->toolbar()->saveButton(), Qt::LeftButton);
    // Naming the format makes the read fail if the copy is not a PNG, whatever its file name says.
    const QImage png(target, "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(400, 300));
    EXPECT_GT(qRed(png.pixel(100, 150)), 200);
    EXPECT_GT(qRed(QImage(imagePath).pixel(100, 150)), 200);
    EXPECT_FALSE(view->toast()->isFailure());
    // Saving again draws the annotations once over the original picture.
    QTest::mouseClick(view->toolbar()->saveButton(), Qt::LeftButton);
    // Drawing over the already annotated picture would lay the blended edges of the strokes down
    // twice, and the pixels would differ.
    EXPECT_EQ(QImage(target, "PNG"), png);
}

TEST_F(ViewerFixture, AViewerWhosePromptIsDeletedClosesWithoutWriting)
{
    PhotoViewerView* view = open();
    drag(view->canvas(), at(view->canvas(), {0.25, 0.25}), at(view->canvas(), {0.75, 0.75}));
    const QByteArray original = fileBytes();
    // The drawn rectangle is not saved here: with the prompt gone the viewer closes without the
    // write that closing would otherwise do.
    ASSERT_TRUE(container->mainContext().deletePrompts({promptId}));
    QTRY_VERIFY(!manager->viewerWindow());
    EXPECT_EQ(fileBytes(), original);
}

TEST_F(ViewerFixture, AnUnknownPromptOpensNothing)
{
    // A new random id belongs to no prompt.
    manager->show(QUuid::createUuid());
    EXPECT_FALSE(manager->viewerWindow());
}

TEST_F(ViewerFixture, TheToolbarFollowsTheModeAndTheTextContext)
{
    PhotoViewerView* view = open();
    AnnotationToolbar* bar = view->toolbar();
    // isVisibleTo() asks whether the control would show if the bar did, so the answer does not
    // depend on the window.
    EXPECT_TRUE(bar->widthSlider()->isVisibleTo(bar));
    EXPECT_FALSE(bar->textStyleButton()->isVisibleTo(bar));
    EXPECT_TRUE(bar->toolButton(ImageAnnotationTool::rect)->isActive());
    // A slider holds whole numbers only, so widths are turned into slider positions; 2.5 comes
    // back as exactly 2.5.
    bar->widthSlider()->setValue(AnnotationToolbar::sliderValue(2.5));
    EXPECT_EQ(view->state().lineWidth, 2.5);
    // The label has no decimals: 2.5 reads as 2, while the state keeps the half.
    EXPECT_EQ(bar->widthLabel()->text(), QString("2"));
    bar->widthSlider()->setValue(AnnotationToolbar::sliderValue(12));
    EXPECT_EQ(bar->widthLabel()->text(), QString("12"));

    QTest::mouseClick(bar->toolButton(ImageAnnotationTool::text), Qt::LeftButton);
    EXPECT_FALSE(bar->widthSlider()->isVisibleTo(bar));
    EXPECT_TRUE(bar->textStyleButton()->isVisibleTo(bar));
    QTest::mouseClick(view->zoomPill()->zoomInButton(), Qt::LeftButton);
    // The button has a step of its own, 14 % from 100 %, larger than the 12 % of a wheel notch.
    EXPECT_EQ(view->zoomPill()->percentText(), QString("114%"));
    QTest::mouseClick(view->zoomPill()->resetButton(), Qt::LeftButton);
    EXPECT_EQ(view->zoomPill()->percentText(), QString("100%"));
}

TEST_F(ViewerFixture, ShowingTheSamePromptAgainStartsFromTheSavedAnnotations)
{
    PhotoViewerView* first = open();
    drag(first->canvas(), at(first->canvas(), {0.25, 0.25}), at(first->canvas(), {0.75, 0.75}));

    // Opening the prompt again while a rectangle is still unsaved writes it first; the new viewer
    // then reads that picture.
    PhotoViewerView* second = open();
    ASSERT_NE(second, first);
    // The first rectangle is part of the picture the new viewer starts from.
    EXPECT_GT(qRed(second->image().pixel(100, 150)), 200);
    EXPECT_LT(qGreen(second->image().pixel(100, 150)), 110);

    // A second rectangle saved by the new viewer keeps the first one.
    drag(second->canvas(), at(second->canvas(), {0.1, 0.1}), at(second->canvas(), {0.2, 0.2}));
    manager->viewerWindow()->close();
    QTRY_VERIFY(!manager->viewerWindow());
    const QImage saved(imagePath);
    EXPECT_GT(qRed(saved.pixel(100, 150)), 200); // the first rectangle
    // The second rectangle runs from 0.1 to 0.2: 0.1 * 400 = 40 is its left side, and 0.15 * 300 =
    // 45 is halfway down.
    EXPECT_GT(qRed(saved.pixel(40, 45)), 200);   // the second one
}

TEST_F(ViewerFixture, LeavingWhenTheSaveFailsKeepsTheViewerAndItsAnnotations)
{
    // Three ways to leave, each of which has to save first: closing the window, pressing Escape,
    // and showing a picture anew in the same window.
    enum class Leave { close, escape, newPicture };
    for (Leave leave : {Leave::close, Leave::escape, Leave::newPicture}) {
        SCOPED_TRACE(int(leave));
        PhotoViewerView* view = open();
        ASSERT_TRUE(view);
        const QByteArray original = fileBytes();
        drag(view->canvas(), at(view->canvas(), {0.25, 0.25}), at(view->canvas(), {0.75, 0.75}));
        // A copy of the list, to compare with the view's own after the failed save.
        const QList<ImageAnnotation> annotations = view->state().annotations;
        ASSERT_EQ(annotations.size(), 1);
        // Runs twice in a round: first under the limit, where the save fails, then without it.
        // Only Escape differs between the two, as it has to get out of edit mode first.
        auto requestLeave = [&](bool first) {
            switch (leave) {
            case Leave::close: manager->viewerWindow()->close(); break;
            case Leave::escape:
                // The first time: deselect, leave edit mode, then close.
                if (!first)
                    QTest::keyClick(view, Qt::Key_Escape);
                // Stops as soon as the toast shows the failed save. One more Escape would be a
                // second request with the same list, which closes the viewer without saving.
                for (int i = 0; first && i < 3 && !view->toast()->isVisible(); ++i)
                    QTest::keyClick(view, Qt::Key_Escape);
                break;
            case Leave::newPicture: manager->show(promptId); break;
            }
        };
        {
            FileSizeLimit full(200);
            ASSERT_TRUE(full.isActive());
            requestLeave(true);
        }
        // A close that was put off to the event loop would happen here, so the checks below would
        // notice it.
        QCoreApplication::processEvents();
        ASSERT_TRUE(manager->viewerWindow());
        EXPECT_TRUE(manager->viewerWindow()->isVisible());
        EXPECT_EQ(manager->view(), view);
        EXPECT_EQ(view->state().annotations, annotations);
        EXPECT_TRUE(view->toast()->isVisible());
        EXPECT_TRUE(view->toast()->isFailure());
        EXPECT_EQ(fileBytes(), original);

        // Once the disk takes the write again, leaving saves.
        QPointer<PhotoViewerView> old = view;
        // One request is enough now: for Escape the selection and edit mode were already left the
        // first time.
        requestLeave(false);
        QTRY_VERIFY(!old);
        EXPECT_NE(fileBytes(), original);
        EXPECT_GT(qRed(QImage(imagePath).pixel(100, 150)), 200);
        // Closing and Escape have removed the window, but a new picture leaves it open with a new
        // view, which must go before the next round.
        if (manager->viewerWindow()) {
            manager->viewerWindow()->close();
            QTRY_VERIFY(!manager->viewerWindow());
        }
        // A clean picture for the next round.
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(QColor(128, 128, 128));
        ASSERT_EQ(files->saveImage(picture, promptId), imagePath);
        // The cached picture still has the rectangle, so it is dropped and the next viewer starts
        // from the grey one.
        files->removeCachedImage(imagePath);
    }
}

TEST_F(ViewerFixture, AskedTwiceAfterAFailedSaveTheViewerClosesWithoutIt)
{
    PhotoViewerView* view = open();
    const QByteArray original = fileBytes();
    drag(view->canvas(), at(view->canvas(), {0.25, 0.25}), at(view->canvas(), {0.75, 0.75}));
    // Not in a block this time: the limit holds to the end of the test, so each attempt to save
    // fails.
    FileSizeLimit full(200);
    ASSERT_TRUE(full.isActive());
    manager->viewerWindow()->close();
    // Lets a delayed close take place before the test claims that the window stayed.
    QCoreApplication::processEvents();
    ASSERT_TRUE(manager->viewerWindow());
    EXPECT_TRUE(manager->viewerWindow()->isVisible());
    EXPECT_TRUE(view->toast()->isFailure());
    // A changed list is a new failure: the viewer stays again.
    drag(view->canvas(), at(view->canvas(), {0.1, 0.1}), at(view->canvas(), {0.2, 0.2}));
    manager->viewerWindow()->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(manager->viewerWindow());
    EXPECT_TRUE(manager->viewerWindow()->isVisible());
    // The same list failing again: the user has been told, the window goes.
    manager->viewerWindow()->close();
    QTRY_VERIFY(!manager->viewerWindow());
    // The viewer closed without its two rectangles, and the failed writes left the old file whole.
    EXPECT_EQ(fileBytes(), original);
}
