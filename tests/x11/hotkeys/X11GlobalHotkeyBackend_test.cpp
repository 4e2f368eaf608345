/*
 * Checks the global hot key backend, and the manager built on it, against a real X server. The
 * fixture registers the actions with a manager that works through the backend; synthetic key
 * presses then travel through the server, and the registered callbacks add what fired to one
 * shared list. A second client's grab serves as a probe: it succeeds where we hold nothing and
 * fails where we still do. Since keys arrive asynchronously, tests wait in Qt's event loop and use
 * a marker combination before they claim that nothing more fired.
 */
#include "core/hotkeys/HotkeyManager.h"
#include "core/settings/UserDefaults.h"
#include "platform/x11/X11GlobalHotkeyBackend.h"
#include "x11/support/KeyboardLayout.h"
#include "x11/support/OtherClientGrab.h"
#include "x11/support/X11TestKeyboard.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::test::KeyboardLayout;
using kestrum::test::OtherClientGrab;
namespace keycode = kestrum::test::keycode;
using kestrum::test::X11TestKeyboard;

namespace {

class X11HotkeyTest : public ::testing::Test {
protected:
    X11TestKeyboard keyboard;
    QTemporaryDir dir;
    // The path comes from `dir`, so `dir` has to be declared first. Members are built in
    // declaration order, and the settings file goes away with the directory.
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    std::unique_ptr<X11GlobalHotkeyBackend> backend = std::make_unique<X11GlobalHotkeyBackend>();
    // The manager holds a plain pointer to the backend, so it is declared after it and destroyed
    // before it. Tests that reset the two by hand must keep the same order.
    std::unique_ptr<HotkeyManager> manager = std::make_unique<HotkeyManager>(defaults, backend.get());
    // Filled by the callbacks in the order they run, so a test can compare the sequence as well as
    // the number.
    QList<HotkeyAction> fired;

    void SetUp() override
    {
        ASSERT_TRUE(backend->isAvailable());
        keyboard.focusPointerRoot();
        // A short retry interval lets a combination that was refused be tried again within a
        // test's waiting time.
        manager->registry().setRetryInterval(50);
        for (HotkeyAction action : allHotkeyActions())
            manager->registerAction(action, [this, action] { fired << action; });
    }
    // Key state belongs to the server, not to the fixture: a key still down when a test stops
    // early would be down for the next one.
    void TearDown() override { keyboard.releaseAll(); }

    // Keys are handled in the order they were sent: once a marker
    // combination (Alt+Shift+S) sent now has fired, everything before it has
    // been handled. The marker is taken out of `fired` again.
    void settle()
    {
        // The size is taken first so that an earlier screenCapture at the end of the list isn't
        // mistaken for the marker. With one entry before, the wait needs at least two, the last
        // being screenCapture. A stray action that fires in between stays in the list, where the
        // caller's comparison finds it. This works while screenCapture is registered on
        // Alt+Shift+S.
        const qsizetype before = fired.size();
        keyboard.tap(XK_s, {XK_Alt_L, XK_Shift_L});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return fired.size() > before && fired.last() == HotkeyAction::screenCapture; }));
        fired.removeLast();
    }
};

// Counts the presses of one key that reach Qt's connection, repeats included.
// Installed after the backend, so it sees them before the backend takes them.
class KeyPressCounter : public QAbstractNativeEventFilter {
public:
    explicit KeyPressCounter(quint8 keycode)
        : m_keycode(keycode)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~KeyPressCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    // Returns false in both branches, so counting takes nothing away: the backend's own filter
    // still gets the event.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit of response_type marks an event sent by another client with SendEvent. It is
        // masked off before comparing, so 0x82 counts as type 2, a key press, just like 0x02.
        if ((event->response_type & ~0x80) == XCB_KEY_PRESS
            && reinterpret_cast<xcb_key_press_event_t*>(event)->detail == m_keycode)
            ++presses;
        return false;
    }

    int presses = 0;

private:
    quint8 m_keycode;
};

} // namespace

TEST_F(X11HotkeyTest, AKeyPressDispatchesTheActionOfItsCombination)
{
    for (HotkeyAction action : allHotkeyActions())
        EXPECT_TRUE(manager->isRegistered(action)) << caseName(action).toStdString();

    keyboard.tap(XK_s, {XK_Alt_L, XK_Shift_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{HotkeyAction::screenCapture}; }));
    keyboard.tap(XK_c, {XK_Alt_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired.last(), HotkeyAction::copyPrompt);
    keyboard.tap(XK_s, {XK_Super_L, XK_Shift_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 3; }));
    EXPECT_EQ(fired.last(), HotkeyAction::openSettings);

    // Other modifiers, or none, are not the combination.
    keyboard.tap(XK_c, {XK_Control_L});
    keyboard.tap(XK_c);
    keyboard.tap(XK_c, {XK_Alt_L, XK_Control_L});
    // Without this the size could be read before the three presses were handled, and the check
    // would pass even if one of them was about to fire.
    settle();
    EXPECT_EQ(fired.size(), 3);
}

TEST_F(X11HotkeyTest, FiresWithCapsLockAndNumLockOn)
{
    // An X grab matches the exact modifier state, and the locks are part of that state. Alt+C with
    // Caps Lock on is therefore a different combination to the server and needs a grab of its own.
    keyboard.tap(XK_Caps_Lock);
    keyboard.tap(XK_Num_Lock);
    ASSERT_TRUE(keyboard.modifierState() & XCB_MOD_MASK_LOCK);
    // With the Caps Lock bit taken out something must be left, or Num Lock isn't bound to a
    // modifier here and the test would prove nothing about it.
    ASSERT_NE(keyboard.modifierState() & ~XCB_MOD_MASK_LOCK, 0) << "Num Lock gives a modifier";
    keyboard.tap(XK_c, {XK_Alt_L});
    // The locks are switched off before the assertion that can end the test, because they are
    // server state and would otherwise stay on for the tests that follow.
    keyboard.tap(XK_Caps_Lock);
    keyboard.tap(XK_Num_Lock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{HotkeyAction::copyPrompt}; }));
}

TEST_F(X11HotkeyTest, OneFirePerPressWhileTheKeyIsHeld)
{
    // Seeing the repeats arrive is what gives the check below its meaning: with no repeated
    // presses, a single fire would prove nothing.
    KeyPressCounter spacePresses(keyboard.keycode(XK_space));
    keyboard.press(XK_Alt_L);
    keyboard.press(XK_space);
    // Held past the server's repeat delay: it sends repeated presses.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spacePresses.presses >= 3; }));
    EXPECT_EQ(fired.size(), 1);
    keyboard.release(XK_space);
    // A repeat is a release and a press at the same server time; a person
    // pressing again is never that quick: the next press comes a tick later.
    const xcb_timestamp_t released = keyboard.serverTime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard.serverTime() != released; }));
    keyboard.tap(XK_space);
    keyboard.release(XK_Alt_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 2; }));
    // Waiting for two entries would not notice a third that comes late; the marker flushes it out
    // before the exact comparison.
    settle();
    EXPECT_EQ(fired, (QList<HotkeyAction>{HotkeyAction::hudToggle, HotkeyAction::hudToggle}));
}

TEST_F(X11HotkeyTest, TheHotKeyWinsOverOurOwnFocusedWindow)
{
    QLineEdit field;
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    // The field must really have the focus, since that is where the key would go if the grab did
    // not take it first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }));
    keyboard.tap(XK_c, {XK_Alt_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{HotkeyAction::copyPrompt}; }));
    EXPECT_TRUE(field.text().isEmpty());
}

TEST_F(X11HotkeyTest, ACombinationAnotherClientHoldsIsRefusedAndTakenWhenFreed)
{
    // A fresh registry on a combination held elsewhere.
    manager.reset();
    fired.clear();
    // Kept on the heap so that the grab can be given up in the middle of the test, while the
    // manager is retrying.
    auto other = std::make_unique<OtherClientGrab>(keyboard, XK_F5, XCB_MOD_MASK_1);
    ASSERT_TRUE(other->ok());

    // This form of registration answers in its return value. The backend is called directly here,
    // with an id of the test's own, as no manager exists at this point.
    EXPECT_EQ(backend->registerHotkey(7, "FK05", HotkeyModifier::Alt), HotkeyGrabResult::Refused);
    // Nothing of ours stays behind: the other client can grab the lock variants.
    EXPECT_TRUE(OtherClientGrab(keyboard, XK_F5, XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK).ok());

    // Stored before the manager is built, so that hudToggle is registered on Alt+F5, the very
    // combination the other client holds, and not on its default.
    defaults.setValue("hotkey.hudToggle", HotkeySpec{96, hotkeymodifierbits::option, "F5"}.toJson());
    manager = std::make_unique<HotkeyManager>(defaults, backend.get());
    manager->registry().setRetryInterval(50);
    // The spy is in place before the action is registered, so a failure reported early isn't
    // missed.
    QSignalSpy failed(manager.get(), &HotkeyManager::registrationFailed);
    manager->registerAction(HotkeyAction::hudToggle, [this] { fired << HotkeyAction::hudToggle; });
    EXPECT_FALSE(manager->isRegistered(HotkeyAction::hudToggle));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).value<HotkeyAction>(), HotkeyAction::hudToggle);

    // From here the test makes no further call to register. The combination can become ours only
    // through the manager's own retry.
    other.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->isRegistered(HotkeyAction::hudToggle); }));
    // Still one report: neither the retries that were refused meanwhile nor the one that succeeded
    // added another.
    EXPECT_EQ(failed.count(), 1);
}

TEST_F(X11HotkeyTest, ALaterRegistrationIsAnsweredAfterTheCallAndARegistrationBeforeTheAnswerDropsIt)
{
    QSignalSpy answered(backend.get(), &GlobalHotkeyBackend::registrationAnswered);
    const struct {
        const char* name;
        QByteArray key;
        bool otherHolds;
        bool unregisteredBefore; // before the answer came
        // No value means that no answer may come at all, which is different from an answer saying
        // that the key was refused.
        std::optional<HotkeyGrabResult> answer;
        bool heldAfter; // ours on the server afterwards
    } cases[] = {
        {"free", "FK06", false, false, HotkeyGrabResult::Registered, true},
        {"held by another client", "FK06", true, false, HotkeyGrabResult::Refused, false},
        {"no such key", "ZZZZ", false, false, HotkeyGrabResult::Unavailable, false},
        {"released before the answer", "FK06", false, true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto other = c.otherHolds ? std::make_unique<OtherClientGrab>(keyboard, XK_F6, XCB_MOD_MASK_1) : nullptr;
        // Answers from the previous row use the same two ids, so they have to be dropped before
        // this row asks.
        answered.clear();
        backend->registerHotkeyLater(9, c.key, HotkeyModifier::Alt);
        EXPECT_EQ(answered.count(), 0) << c.name << ": answered inside the call";
        // No event loop has run since the request, and the check above found no answer yet, so
        // this release surely comes before the answer.
        if (c.unregisteredBefore)
            backend->unregisterHotkey(9);
        // A second one asked after it: once it is answered, so is the first.
        backend->registerHotkeyLater(10, "FK07", HotkeyModifier::Alt);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return std::any_of(answered.cbegin(), answered.cend(), [](const QList<QVariant>& a) {
                return a.at(0).toUInt() == 10;
            });
        })) << c.name;
        // Gathered as a list so that a doubled answer fails too: two Registered entries are not
        // equal to the one expected.
        QList<HotkeyGrabResult> forNine;
        for (const QList<QVariant>& a : std::as_const(answered)) {
            if (a.at(0).toUInt() == 9)
                forNine << a.at(1).value<HotkeyGrabResult>();
        }
        EXPECT_EQ(forNine, c.answer ? QList<HotkeyGrabResult>{*c.answer} : QList<HotkeyGrabResult>{}) << c.name;
        // The other client lets go first; otherwise the probe below would fail because of its grab
        // and look like one of ours.
        other.reset();
        // The probe is refused exactly when we hold the key. In the first row it fails, so the
        // negation gives true, as heldAfter says; in the second the other client has gone and we
        // were refused, so it succeeds and gives false.
        EXPECT_EQ(!OtherClientGrab(keyboard, XK_F6, XCB_MOD_MASK_1).ok(), c.heldAfter) << c.name;
        // Both ids are given back so that the next row starts without grabs left from this one.
        backend->unregisterHotkey(9);
        backend->unregisterHotkey(10);
    }
}

TEST_F(X11HotkeyTest, RecordingReleasesEveryGrabOnTheServerAndCancellingTakesThemBack)
{
    manager->recorder().toggleRecording(HotkeyAction::copyPrompt);
    {
        // While recording, another client can take any of our combinations.
        OtherClientGrab other(keyboard, XK_c, XCB_MOD_MASK_1);
        // The braces end this grab before the recording is cancelled. If it were still held, Alt+C
        // could not be taken back and the checks below would fail.
        EXPECT_TRUE(other.ok());
    }
    keyboard.tap(XK_c, {XK_Alt_L});
    keyboard.tap(XK_space, {XK_Alt_L});

    manager->recorder().cancelRecording();
    EXPECT_TRUE(manager->isRegistered(HotkeyAction::copyPrompt));
    // Asks the server itself, as the manager's own record could say registered without a grab
    // behind it.
    EXPECT_FALSE(OtherClientGrab(keyboard, XK_c, XCB_MOD_MASK_1).ok());
    keyboard.tap(XK_c, {XK_Alt_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.contains(HotkeyAction::copyPrompt); }));
    settle();
    // The keys sent while recording fired nothing; the one after it did.
    EXPECT_EQ(fired, QList<HotkeyAction>{HotkeyAction::copyPrompt});
}

TEST_F(X11HotkeyTest, ASavedChangeGrabsTheNewCombinationAtOnce)
{
    const HotkeySpec altK{40, hotkeymodifierbits::option, "K"};
    EXPECT_EQ(manager->setHotkey(altK, HotkeyAction::copyPrompt), HotkeyChangeResult::saved(altK));
    // Both combinations are sent on purpose, the old one first. If Alt+C still worked, it and
    // Alt+K would each add copyPrompt and the list would have two entries after the marker; one
    // entry means that only the new combination fired.
    keyboard.tap(XK_c, {XK_Alt_L});
    keyboard.tap(XK_k, {XK_Alt_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{HotkeyAction::copyPrompt}; }));
    settle();
    EXPECT_EQ(fired.size(), 1);
    // The old combination is free for others again.
    EXPECT_TRUE(OtherClientGrab(keyboard, XK_c, XCB_MOD_MASK_1).ok());
}

TEST_F(X11HotkeyTest, DestroyingTheBackendReleasesItsGrabs)
{
    manager.reset();
    // Alt+Space is hudToggle's combination by default, held by this backend since SetUp. The probe
    // can get it only if the grab has gone from the server.
    backend.reset();
    EXPECT_TRUE(OtherClientGrab(keyboard, XK_space, XCB_MOD_MASK_1).ok());
}

// Stored combinations name keys by place: Alt+C stays on the key right of X
// whichever layout is active, whether the layout changed after the grab or
// was already active when it was made.
TEST_F(X11HotkeyTest, TheDefaultsFireOnTheirKeysUnderEveryLayoutAndAfterASwitch)
{
    KeyboardLayout layouts;
    for (const char* layout : {"fr", "ru", "de"}) {
        ASSERT_TRUE(KeyboardLayout::set(QString::fromLatin1(layout))) << layout;
        fired.clear();
        // Sent by keycode and not by symbol, because the symbol on this key changes with the
        // layout while its place does not.
        keyboard.tapKeycode(keycode::ab03, {XK_Alt_L});
        ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{HotkeyAction::copyPrompt}; }))
            << "after switching to " << layout;
        keyboard.tapKeycode(keycode::ac02, {XK_Alt_L, XK_Shift_L});
        ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 2; })) << layout;
        EXPECT_EQ(fired.last(), HotkeyAction::screenCapture) << layout;

        // Registered anew while this layout is active.
        manager.reset();
        fired.clear();
        // This manager keeps its own retry interval, and registration is checked straight after
        // the calls, so the grabs have to succeed on the first try under the active layout.
        manager = std::make_unique<HotkeyManager>(defaults, backend.get());
        for (HotkeyAction action : allHotkeyActions())
            manager->registerAction(action, [this, action] { fired << action; });
        for (HotkeyAction action : allHotkeyActions())
            EXPECT_TRUE(manager->isRegistered(action)) << layout << " " << caseName(action).toStdString();
        keyboard.tapKeycode(keycode::ab03, {XK_Alt_L});
        ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{HotkeyAction::copyPrompt}; }))
            << "registered under " << layout;
    }
}

TEST_F(X11HotkeyTest, TheBackendNamesThePlaceOfAKeycodeWhateverTheLayout)
{
    KeyboardLayout layouts;
    for (const char* layout : {"us", "fr", "ru", "de"}) {
        ASSERT_TRUE(KeyboardLayout::set(QString::fromLatin1(layout))) << layout;
        // The first lookup waits, since word of the new layout may reach the backend only through
        // the event loop. The lookups after it rely on that and need no wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return backend->keyNameOfNativeKey(keycode::ab03) == "AB03"; })) << layout;
        EXPECT_EQ(backend->keyNameOfNativeKey(keycode::ae01), "AE01") << layout;
        EXPECT_EQ(backend->keyNameOfNativeKey(keycode::ad06), "AD06") << layout;
    }
    // X keycodes run from 8 to 255, so 0 and 300 name no key. Both must give an empty name and not
    // a neighbour's.
    EXPECT_TRUE(backend->keyNameOfNativeKey(0).isEmpty());
    EXPECT_TRUE(backend->keyNameOfNativeKey(300).isEmpty());
}
