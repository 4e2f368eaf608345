/*
 * Checks the life of text boxes: creating, opening, typing, committing, cancelling, moving and
 * scaling them. Clicks on the picture go straight to the AnnotationEditor, while presses and drags
 * on an existing label go through TextLabelGestures, which works on the same editor. The results
 * are read from the editor's state, where editingTextID names the open box and activeAnnotationID
 * the selected one. Press, drag and release belong together in that order, and drag translations
 * are totals since the press.
 */
#include "ViewerTestSupport.h"
#include "core/viewer/AnnotationEditor.h"
#include "core/viewer/TextLabelGestures.h"

#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// The longest gap between two clicks of a double click, in the same unit as the `now` given to
// release: 100 and 100.2 pair up, 100.2 and 200 do not.
constexpr double kDoubleClick = 0.4;

// The editor is declared first because the label gestures and the state reference are built from
// it.
struct TextFixture : ::testing::Test {
    AnnotationEditor editor;
    TextLabelGestures labels{editor};
    PhotoViewerState& st = editor.state();
    const QRectF r = squareCanvas();

    // Runs a full edit and returns the id of the box, which is the newest and so last in the list.
    // The box stays selected afterwards, so tests about selection clear it first.
    QUuid committedBox(QPointF at, const QString& text)
    {
        editor.startTextEdit(at);
        editor.setEditedText(text);
        editor.finishTextEditing();
        return st.annotations.last().id;
    }
    // `index` is the position in the annotation list. A zero translation sends no drag at all,
    // which makes a press and release in place; any other goes to both the drag and the release.
    void click(qsizetype index, double now, QPointF translation = {})
    {
        labels.press(index);
        if (!translation.isNull())
            labels.drag(index, translation, r);
        labels.release(index, translation, now, kDoubleClick);
    }
};

} // namespace

TEST_F(TextFixture, AClickOpensABoxWithinTheZoneElseCreatesOne)
{
    struct Case {
        QPointF box;
        bool opens;
    };
    // The click falls at {0.5, 0.5}. Boxes that are 0.05 and 0.03 away, or 0.041 on both axes,
    // still open; 0.06 on a single axis is too far and makes a second box.
    const QList<Case> cases{{{0.45, 0.53}, true}, {{0.44, 0.50}, false}, {{0.5, 0.56}, false},
                            {{0.541, 0.459}, true}};
    for (const Case& c : cases) {
        AnnotationEditor fresh;
        PhotoViewerState& s = fresh.state();
        fresh.startTextEdit(c.box);
        // Committing without text keeps the empty box, so it is there for the click to find.
        fresh.finishTextEditing();
        fresh.textClick({500, 500}, r);
        ASSERT_TRUE(s.editingTextID);
        EXPECT_EQ(*s.editingTextID == s.annotations[0].id, c.opens) << c.box.x() << "," << c.box.y();
        EXPECT_EQ(s.annotations.size(), c.opens ? 1 : 2);
        if (!c.opens)
            expectNear(s.annotations[1].startUnit, {0.5, 0.5});
    }
}

TEST_F(TextFixture, TheEarlierOfTwoNearbyBoxesOpens)
{
    // The second box is nearer to the click, 0.02 against 0.03 on each axis, but the first in the
    // list wins.
    const QUuid first = committedBox({0.47, 0.47}, "a");
    committedBox({0.52, 0.52}, "b");
    editor.textClick({500, 500}, r);
    EXPECT_EQ(st.editingTextID, first);
    // The text from before the edit is set aside when a box opens.
    EXPECT_EQ(st.textEditPrevious, QString("a"));
}

TEST_F(TextFixture, AClickOutsideThePictureOnlyCommits)
{
    const QRectF picture(100, 100, 800, 800);
    editor.textClick({50, 50}, picture);
    EXPECT_TRUE(st.annotations.isEmpty());
    // The picture covers x from 100 up to but not including 900.
    editor.textClick({900, 500}, picture); // the right edge is outside
    EXPECT_TRUE(st.annotations.isEmpty());
    editor.textClick({100, 100}, picture); // the top-left corner is inside
    ASSERT_TRUE(st.editingTextID);
    // With a box open, a click outside ends the edit and keeps the box, but starts no new one.
    editor.textClick({50, 50}, picture);
    EXPECT_FALSE(st.editingTextID);
    EXPECT_EQ(st.annotations.size(), 1);
}

TEST_F(TextFixture, AnEmptyCommittedBoxStaysSelectedAndEscapeRemovesANewOne)
{
    editor.startTextEdit(QPointF(0.3, 0.3));
    const QUuid id = *st.editingTextID;
    editor.finishTextEditing();
    ASSERT_EQ(st.annotations.size(), 1);
    EXPECT_EQ(st.annotations[0].text, QString());
    EXPECT_EQ(st.activeAnnotationID, id);

    editor.startTextEdit(QPointF(0.7, 0.7));
    editor.setEditedText("draft");
    // A box made by this edit goes away with its typed text; the earlier one stays.
    editor.cancelTextEditing();
    EXPECT_EQ(st.annotations.size(), 1);
    EXPECT_FALSE(st.activeAnnotationID);
}

TEST_F(TextFixture, CancellingAnExistingBoxRestoresItsTextOnly)
{
    const QUuid id = committedBox({0.2, 0.2}, "before");
    editor.startTextEdit(id);
    editor.setEditedText("after");
    st.fontSize = 48;
    // The style reaches the box at once, so cancelling, which puts back just the text, leaves the
    // size at 48.
    editor.applyTextStyleToActive();
    editor.cancelTextEditing();
    const ImageAnnotation& box = *st.find(id);
    EXPECT_EQ(box.text, QString("before"));
    EXPECT_EQ(box.fontSize, 48);
    EXPECT_FALSE(st.activeAnnotationID);
}

TEST_F(TextFixture, OpeningABoxLoadsItsStyleAndCommittingWritesTheSettings)
{
    const QUuid id = committedBox({0.2, 0.2}, "x");
    // The style is written straight to the box, so the settings differ from it until it is opened.
    st.find(id)->fontName = "Georgia";
    st.find(id)->isItalic = true;
    st.find(id)->color = Qt::blue;
    st.selectedTool = ImageAnnotationTool::rect;
    editor.startTextEdit(id);
    EXPECT_EQ(st.selectedTool, ImageAnnotationTool::text);
    EXPECT_EQ(st.selectedFontName, QString("Georgia"));
    EXPECT_TRUE(st.textIsItalic);
    EXPECT_EQ(st.selectedColor, QColor(Qt::blue));
    EXPECT_EQ(st.textEditorHeight, 40);
    // While the box is open the settings lead: this change is copied to the box on commit, with no
    // separate call to apply it.
    st.textIsUnderline = true;
    editor.finishTextEditing();
    EXPECT_TRUE(st.find(id)->isUnderline);
}

TEST_F(TextFixture, UndoAfterTypingReturnsToTheListBeforeTheBox)
{
    committedBox({0.1, 0.1}, "kept");
    const QList<ImageAnnotation> before = st.annotations;
    editor.textClick({800, 800}, r);
    editor.setEditedText("typed");
    editor.finishTextEditing();
    ASSERT_EQ(st.annotations.size(), 2);
    // A single undo takes back both the typing and the creation of the box.
    editor.undo();
    EXPECT_EQ(st.annotations, before);
}

TEST_F(TextFixture, ALabelDragOfUnderTwoPointsIsAClick)
{
    const QUuid id = committedBox({0.2, 0.2}, "x");
    // With a shape tool a click selects instead of editing, so a click shows up in the selection.
    st.selectedTool = ImageAnnotationTool::rect;
    st.activeAnnotationID.reset();
    click(0, 100, QPointF(1.9, 0));
    expectNear(st.annotations[0].startUnit, {0.2, 0.2});
    EXPECT_EQ(st.activeAnnotationID, id); // selected by the click

    labels.press(0);
    labels.drag(0, QPointF(2, 0), r);
    // At exactly 2 points the drag begins, and the full 2 points count.
    expectNear(st.annotations[0].startUnit, {0.202, 0.2});
    // Coming back under two points does not make it a click again.
    labels.drag(0, QPointF(1, 0), r);
    // Cleared so that a release wrongly taken for a click would show as a selection.
    st.activeAnnotationID.reset();
    labels.release(0, QPointF(1, 0), 200, kDoubleClick);
    EXPECT_FALSE(st.activeAnnotationID);
    EXPECT_FALSE(st.editingTextID);
}

TEST_F(TextFixture, DraggingALabelKeepsItsCornerOnThePicture)
{
    committedBox({0.2, 0.9}, "x");
    labels.press(0);
    labels.drag(0, QPointF(-500, 400), r);
    labels.release(0, QPointF(-500, 400), 10, kDoubleClick);
    // Unbounded, the corner would be at 0.2 - 0.5 = -0.3 and 0.9 + 0.4 = 1.3; each axis stops at
    // the picture's edge. The end point goes along with the start.
    expectNear(st.annotations[0].startUnit, {0, 1});
    expectNear(st.annotations[0].endUnit, {0, 1});
}

TEST_F(TextFixture, EveryPressOnALabelPushesOneSnapshot)
{
    committedBox({0.2, 0.2}, "x");
    const qsizetype pushes = st.undoStack.size();
    const QList<ImageAnnotation> before = st.annotations;
    st.selectedTool = ImageAnnotationTool::rect;
    click(0, 100);
    // Even a click that moves nothing pushes an entry, so the undo below returns to an equal list.
    EXPECT_EQ(st.undoStack.size(), pushes + 1);
    editor.undo();
    EXPECT_EQ(st.annotations, before);
}

TEST_F(TextFixture, ClicksFollowTheModeAndDoubleClicksAlwaysEdit)
{
    const QUuid id = committedBox({0.2, 0.2}, "x");
    st.activeAnnotationID.reset();

    // View mode: a click does nothing; a double click enters edit mode.
    st.isEditing = false;
    st.selectedTool = ImageAnnotationTool::rect;
    EXPECT_EQ(labels.clickBehavior(), TextLabelGestures::ClickBehavior::none);
    // At 100 this is the first click; the one at 100.2 falls within the 0.4 gap and makes it a
    // double click.
    click(0, 100);
    EXPECT_FALSE(st.activeAnnotationID);
    EXPECT_FALSE(st.editingTextID);
    click(0, 100.2);
    EXPECT_TRUE(st.isEditing);
    EXPECT_EQ(st.selectedTool, ImageAnnotationTool::text);
    EXPECT_EQ(st.editingTextID, id);
    editor.finishTextEditing();

    // Shape tool: a click selects; the second of a double click opens it.
    st.selectedTool = ImageAnnotationTool::ellipse;
    // Finishing the edit left the box selected, which would hide whether the next click selects
    // it.
    st.activeAnnotationID.reset();
    click(0, 200);
    EXPECT_EQ(st.activeAnnotationID, id);
    EXPECT_FALSE(st.editingTextID);
    click(0, 200.3);
    EXPECT_EQ(st.editingTextID, id);
    editor.finishTextEditing();

    // Text tool: one click edits.
    click(0, 300);
    // The tool is text because opening the box at 200.3 selected it. 300 is too late to pair with
    // that click, so this is a single one.
    EXPECT_EQ(st.editingTextID, id);
}

TEST_F(TextFixture, TheCornerScalesWidthAndFontTogetherWithinBounds)
{
    struct Case {
        double dx, width, font;
    };
    // A new box is 260 wide with font size 18, and both scale by the same factor: dx = 100 gives
    // 360 / 260, a font of about 24.9. The width stays within 65 and 1040. At dx = -250 the width
    // of 10 is raised to 65, where the font would be 4.5 but is held at 6.
    const QList<Case> cases{{260, 520, 36}, {1000, 1040, 72}, {-250, 65, 6}, {100, 360, 18.0 * 360 / 260},
                            {0, 260, 18}};
    for (const Case& c : cases) {
        AnnotationEditor fresh;
        TextLabelGestures gestures(fresh);
        fresh.startTextEdit(QPointF(0.1, 0.1));
        fresh.finishTextEditing();
        const QUuid id = fresh.state().annotations[0].id;
        const qsizetype pushes = fresh.state().undoStack.size();
        gestures.cornerResize(id, QPointF(c.dx / 2, 3));
        // The translation is the total since the drag began: 130 and then 260 give 520, not 650.
        // The vertical part has no effect.
        gestures.cornerResize(id, QPointF(c.dx, 40));
        gestures.cornerResizeEnd();
        const ImageAnnotation& box = fresh.state().annotations[0];
        EXPECT_NEAR(box.boxWidth, c.width, 1e-9) << c.dx;
        EXPECT_NEAR(box.fontSize, c.font, 1e-9) << c.dx;
        EXPECT_NEAR(fresh.state().fontSize, c.font, 1e-9);
        // Both resize calls share one undo entry.
        EXPECT_EQ(fresh.state().undoStack.size(), pushes + 1);
        EXPECT_FALSE(fresh.state().textResizeDragging);
    }
}

TEST_F(TextFixture, TheEditorStripMovesTheBoxWithoutASnapshot)
{
    editor.startTextEdit(QPointF(0.5, 0.5));
    const qsizetype pushes = st.undoStack.size();
    editor.beginEditorStripDrag();
    editor.editorStripDrag(QPointF(1, 0), r);
    // There is no dead zone here: a single point already moves the box.
    expectNear(st.annotations[0].startUnit, {0.501, 0.5});
    editor.editorStripDrag(QPointF(900, -900), r);
    editor.endEditorStripDrag();
    // Measured from where the strip drag began, the target is {1.4, -0.4}, cut to the picture's
    // corner.
    expectNear(st.annotations[0].startUnit, {1, 0});
    EXPECT_EQ(st.undoStack.size(), pushes);
}

TEST_F(TextFixture, TheEditorHeightNeverFallsBelowTwentyEight)
{
    editor.setTextEditorHeight(12);
    EXPECT_EQ(st.textEditorHeight, 28);
    editor.setTextEditorHeight(75);
    EXPECT_EQ(st.textEditorHeight, 75);
}
