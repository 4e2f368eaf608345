#include "platform/x11/X11ComposeWarmUp.h"
#include "x11/support/QtConnection.h"
#include "x11/support/X11TestKeyboard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::test::X11TestKeyboard;

namespace {

// The key presses a widget received from the window system.
class KeyLog : public QObject {
public:
    explicit KeyLog(QWidget* widget) { widget->installEventFilter(this); }
    QList<int> presses;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && event->spontaneous())
            presses.append(static_cast<QKeyEvent*>(event)->key());
        return QObject::eventFilter(watched, event);
    }
};

class X11ComposeWarmUpTest : public ::testing::Test {
protected:
    X11TestKeyboard keyboard;
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Button"));
    QLineEdit* field = new QLineEdit;
    KeyLog buttonKeys{button};
    KeyLog fieldKeys{field};
    // At once: the waits below are for conditions, not for its delays.
    X11ComposeWarmUp warmUp{0, 0};

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(field);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        keyboard.releaseAll();
        keyboard.focusPointerRoot();
    }

    // Every request sent so far, ours and Qt's, was handled and its events
    // reached the application: a marker key after them arrived.
    bool settled(KeyLog& at)
    {
        if (!kestrum::test::syncQtConnection())
            return false;
        keyboard.tap(XK_F12);
        return QTest::qWaitFor([&] { return !at.presses.isEmpty() && at.presses.last() == Qt::Key_F12; });
    }

    // Started with the button in focus, then Tab moves the focus to the
    // field: the user has typed, a text field has it. One Shift tap comes.
    void tabIntoTheFieldBringsTheTap(X11ComposeWarmUp& warm)
    {
        button->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
        warm.start();
        keyboard.tap(XK_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return warm.isDone(); }));
        ASSERT_TRUE(settled(fieldKeys));
        EXPECT_EQ(fieldKeys.presses, (QList<int>{Qt::Key_Shift, Qt::Key_F12}));
    }
};

TEST_F(X11ComposeWarmUpTest, OneShiftTapReachesTheTextFieldThatTookTheFocusFromTheKeyboard)
{
    tabIntoTheFieldBringsTheTap(warmUp);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(field->text().isEmpty());
    // It happens once, whatever follows.
    keyboard.tap(XK_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
    keyboard.tap(XK_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    ASSERT_TRUE(settled(fieldKeys));
    EXPECT_EQ(fieldKeys.presses.count(Qt::Key_Shift), 1);
}

TEST_F(X11ComposeWarmUpTest, ALetterTypedIntoTheFieldFirstMakesTheTapNeedless)
{
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    warmUp.start();
    keyboard.tap(XK_a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->text() == QLatin1String("a"); }));
    EXPECT_TRUE(warmUp.isDone());
    ASSERT_TRUE(settled(fieldKeys));
    EXPECT_EQ(fieldKeys.presses, (QList<int>{Qt::Key_A, Qt::Key_F12}));
}

TEST_F(X11ComposeWarmUpTest, AKeyThatCameBeforeTheFocusMovedToTheFieldStillGetsTheTap)
{
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
    warmUp.start();
    // Tab and Shift come in one batch: Qt handles both keys' X events, with
    // the button still focused, before Tab is handed out and moves the focus.
    // Shift then reaches the field, but no table was read for it.
    keyboard.tap(XK_Tab);
    keyboard.tap(XK_Shift_L);
    ASSERT_TRUE(kestrum::test::syncQtConnection());
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus() && !fieldKeys.presses.isEmpty(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return warmUp.isDone(); }));
    ASSERT_TRUE(settled(fieldKeys));
    EXPECT_EQ(fieldKeys.presses, (QList<int>{Qt::Key_Shift, Qt::Key_Shift, Qt::Key_F12}));
}

TEST_F(X11ComposeWarmUpTest, NothingIsSentWhileNoTextFieldHasTheFocus)
{
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
    warmUp.start();
    keyboard.tap(XK_F11);
    ASSERT_TRUE(settled(buttonKeys));
    EXPECT_FALSE(warmUp.isDone());
    EXPECT_EQ(buttonKeys.presses, (QList<int>{Qt::Key_F11, Qt::Key_F12}));
    // Focus given by the program, not the user, with input seen before: sent.
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return warmUp.isDone(); }));
    ASSERT_TRUE(settled(fieldKeys));
    EXPECT_EQ(fieldKeys.presses, (QList<int>{Qt::Key_Shift, Qt::Key_F12}));
}

TEST_F(X11ComposeWarmUpTest, AFocusMovedInsideTheWindowInFrontGetsTheTapSoonOneThatCameWithItsWindowWaits)
{
    // A minute after a window's arrival: never within this test.
    X11ComposeWarmUp patient{60'000, 0};
    // Tab inside the window in front: soon.
    tabIntoTheFieldBringsTheTap(patient);
    if (HasFatalFailure())
        return;

    X11ComposeWarmUp second{60'000, 0};
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
    second.start();
    keyboard.tap(XK_F11); // the user's input, with no text field in focus
    ASSERT_TRUE(settled(buttonKeys));
    EXPECT_FALSE(second.isDone());
    // A field that takes the focus as its window comes to the front: later.
    QWidget other;
    auto* otherField = new QLineEdit(&other);
    KeyLog otherKeys{otherField};
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherField->hasFocus(); }));
    // No marker key: one typed into the field would make the tap needless.
    ASSERT_TRUE(kestrum::test::syncQtConnection());
    QCoreApplication::processEvents();
    EXPECT_FALSE(second.isDone());
    EXPECT_TRUE(otherKeys.presses.isEmpty());
}

TEST_F(X11ComposeWarmUpTest, AnotherInputMethodGetsNoShiftTap)
{
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
    // Some input methods switch their mode on a lone Shift tap.
    qputenv("QT_IM_MODULE", "ibus");
    warmUp.start();
    qunsetenv("QT_IM_MODULE");
    keyboard.tap(XK_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    ASSERT_TRUE(settled(fieldKeys));
    EXPECT_EQ(fieldKeys.presses, (QList<int>{Qt::Key_F12}));
    EXPECT_FALSE(warmUp.isDone());
}

TEST_F(X11ComposeWarmUpTest, NoInputFromTheUserYetMeansNoTimeToSendItWith)
{
    warmUp.start();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    ASSERT_TRUE(kestrum::test::syncQtConnection());
    QCoreApplication::processEvents();
    EXPECT_FALSE(warmUp.isDone());
}

} // namespace
