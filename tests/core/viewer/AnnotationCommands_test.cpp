/*
 * Runs the editor's commands and checks the viewer state they change: undo, Escape, delete,
 * styling, tool choice and Done. The fixture keeps a reference to the editor's own state, so tests
 * set the selection and mode directly and read the results in the same place. Undo works on whole
 * snapshots of the annotation list, which have to be saved before a change is made.
 */
#include "ViewerTestSupport.h"
#include "core/viewer/AnnotationEditor.h"

#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

struct CommandsFixture : ::testing::Test {
    AnnotationEditor editor;
    // Refers into editor, so it must be declared after it.
    PhotoViewerState& st = editor.state();

    // Saves the snapshot before appending, so one undo removes exactly this rectangle. The new
    // rectangle is not selected.
    QUuid addRect()
    {
        editor.saveUndoState();
        st.annotations.append(rect({0.1, 0.1}, {0.3, 0.3}));
        return st.annotations.last().id;
    }
};

} // namespace

TEST_F(CommandsFixture, TheHistoryKeepsTheNewestFiftySnapshots)
{
    // Push i holds the list as it was with i - 1 annotations.
    for (int i = 1; i <= 60; ++i)
        addRect();
    // Sixty pushes against a limit of 50: the ten oldest snapshots are gone.
    EXPECT_EQ(st.undoStack.size(), 50);
    for (int i = 0; i < 50; ++i)
        editor.undo();
    // Back at the state before the 11th push: ten annotations.
    EXPECT_EQ(st.annotations.size(), 10);
    EXPECT_TRUE(st.undoStack.isEmpty());
    // With an empty stack, undo leaves the list as it is.
    editor.undo();
    EXPECT_EQ(st.annotations.size(), 10);
}

TEST_F(CommandsFixture, UndoRestoresTheNewestSnapshotAndNothingElse)
{
    const QUuid first = addRect();
    addRect();
    st.activeAnnotationID = first;
    st.selectedColor = Qt::green;
    // Recolours without pushing a snapshot. If it pushed one, the undo below would bring back two
    // annotations instead of one.
    editor.applyColorToActive(Qt::green);
    editor.undo();
    ASSERT_EQ(st.annotations.size(), 1);
    // The style change came after the newest snapshot and is gone with it.
    EXPECT_EQ(st.annotations[0].color, QColor(Qt::red));
    // Selection and chosen colour are not part of a snapshot, so both survive the undo.
    EXPECT_EQ(st.activeAnnotationID, first);
    EXPECT_EQ(st.selectedColor, QColor(Qt::green));
}

TEST_F(CommandsFixture, EscapeStepsBackOneStateAtATime)
{
    // Opens a text box that cancelling takes away again, which is why only the rectangle is left
    // at the end.
    editor.startTextEdit(QPointF(0.5, 0.5));
    const QUuid selected = addRect();
    st.activeAnnotationID = selected;
    using E = AnnotationEditor::EscapeOutcome;
    EXPECT_EQ(editor.escapeCommand(), E::cancelledTextEdit);
    EXPECT_FALSE(st.editingTextID);
    // Cancelling clears the selection too.
    EXPECT_FALSE(st.activeAnnotationID);
    // Selected again by hand, so that the next Escape has something to deselect before it leaves
    // edit mode.
    st.activeAnnotationID = selected;
    EXPECT_EQ(editor.escapeCommand(), E::deselected);
    EXPECT_TRUE(st.isEditing);
    EXPECT_EQ(editor.escapeCommand(), E::leftEditMode);
    EXPECT_FALSE(st.isEditing);
    EXPECT_EQ(editor.escapeCommand(), E::dismiss);
    EXPECT_EQ(editor.escapeCommand(), E::dismiss);
    EXPECT_EQ(st.annotations.size(), 1);
}

TEST_F(CommandsFixture, DeleteActsOnlyOnASelectionInEditModeOutsideATextEdit)
{
    const QUuid id = addRect();
    editor.deleteCommand();
    EXPECT_EQ(st.annotations.size(), 1);

    st.activeAnnotationID = id;
    st.isEditing = false;
    editor.deleteCommand();
    EXPECT_EQ(st.annotations.size(), 1);

    st.isEditing = true;
    editor.startTextEdit(QPointF(0.8, 0.8));
    // With the rectangle selected and edit mode on, the open text edit is the one thing that
    // blocks the delete. The two annotations are the rectangle and the box being edited.
    st.activeAnnotationID = id;
    editor.deleteCommand();
    EXPECT_EQ(st.annotations.size(), 2);
    editor.cancelTextEditing();

    st.activeAnnotationID = id;
    // Counted after the text edit, so the difference belongs to the delete alone.
    const qsizetype pushes = st.undoStack.size();
    editor.deleteCommand();
    EXPECT_TRUE(st.annotations.isEmpty());
    EXPECT_FALSE(st.activeAnnotationID);
    EXPECT_EQ(st.undoStack.size(), pushes + 1);
}

TEST_F(CommandsFixture, DeletingAVanishedIdStillPushesAndDeselects)
{
    const QUuid id = addRect();
    // Empties both the list and the stack, so the single snapshot found below was pushed by the
    // delete.
    editor.undo();
    st.activeAnnotationID = id;
    editor.deleteSelectedAnnotation();
    EXPECT_TRUE(st.annotations.isEmpty());
    EXPECT_EQ(st.undoStack.size(), 1);
    EXPECT_FALSE(st.activeAnnotationID);
}

TEST_F(CommandsFixture, StyleChangesReachTheRightAnnotation)
{
    const QUuid shape = addRect();
    editor.startTextEdit(QPointF(0.6, 0.6));
    editor.finishTextEditing();
    // Finishing an edit leaves the box in the list and selected, even with nothing typed.
    const QUuid text = *st.activeAnnotationID;

    // Width leaves text boxes alone; colour reaches them.
    editor.applyLineWidthToActive(9);
    EXPECT_EQ(st.find(text)->lineWidth, 3);
    editor.applyColorToActive(Qt::yellow);
    EXPECT_EQ(st.find(text)->color, QColor(Qt::yellow));

    // Text style leaves shapes alone.
    st.activeAnnotationID = shape;
    // Stays set while the shape ignores it, and reaches the text box further down, where 40 is
    // expected.
    st.fontSize = 40;
    editor.applyTextStyleToActive();
    EXPECT_EQ(st.find(shape)->fontSize, 18);
    editor.applyLineWidthToActive(9);
    EXPECT_EQ(st.find(shape)->lineWidth, 9);

    // The whole style is written at once.
    st.activeAnnotationID = text;
    st.selectedFontName = "Georgia";
    st.textIsBold = true;
    st.selectedColor = Qt::cyan;
    editor.applyTextStyleToActive();
    const ImageAnnotation& box = *st.find(text);
    EXPECT_EQ(box.fontSize, 40);
    EXPECT_EQ(box.fontName, QString("Georgia"));
    EXPECT_TRUE(box.isBold);
    EXPECT_EQ(box.color, QColor(Qt::cyan));

    // A shape being drawn takes colour and width first.
    st.drawingAnnotation = rect({0, 0}, {0.1, 0.1});
    editor.applyColorToActive(Qt::magenta);
    editor.applyLineWidthToActive(2);
    EXPECT_EQ(st.drawingAnnotation->color, QColor(Qt::magenta));
    EXPECT_EQ(st.drawingAnnotation->lineWidth, 2);
    // The text box is still selected but keeps its cyan: the shape being drawn takes the change in
    // its place, not along with it.
    EXPECT_EQ(st.find(text)->color, QColor(Qt::cyan));
}

TEST_F(CommandsFixture, ChoosingAToolCommitsATextEditUnlessItIsTheTextTool)
{
    editor.startTextEdit(QPointF(0.5, 0.5));
    editor.setEditedText("hello");
    editor.chooseTool(ImageAnnotationTool::text);
    EXPECT_TRUE(st.editingTextID);
    // Any text typed so far is kept in the annotation, while the edit and the selection end.
    editor.chooseTool(ImageAnnotationTool::arrow);
    EXPECT_FALSE(st.editingTextID);
    EXPECT_FALSE(st.activeAnnotationID);
    EXPECT_EQ(st.selectedTool, ImageAnnotationTool::arrow);
    EXPECT_EQ(st.annotations.at(0).text, QString("hello"));
}

TEST_F(CommandsFixture, DoneSavesOnlyWithAnnotations)
{
    // The result tells whether there is anything to save; edit mode ends in either case.
    EXPECT_FALSE(editor.done());
    EXPECT_FALSE(st.isEditing);
    editor.enterEditMode();
    addRect();
    st.activeAnnotationID = st.annotations[0].id;
    EXPECT_TRUE(editor.done());
    EXPECT_FALSE(st.isEditing);
    EXPECT_FALSE(st.activeAnnotationID);
}
