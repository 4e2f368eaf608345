/*
 * Exercises the life of a global hot key against a fake backend: loading and saving combinations,
 * registering them, dispatching presses, retrying refused registrations and recording new
 * combinations. The usual course is to build a manager on settings in a temporary directory and
 * then install handlers, which is what triggers registration. Handlers, failure announcements and
 * recorded commits arrive on a later turn of the event loop, so the tests wait for them with
 * qWaitFor. Settings and backend belong to the fixture and outlive the managers created in the
 * test bodies.
 */
#include "core/hotkeys/HotkeyKeyTable.h"
#include "core/hotkeys/HotkeyManager.h"
#include "core/hotkeys/HotkeyRegistry.h"
#include "core/settings/UserDefaults.h"
#include "platform/fake/FakeGlobalHotkeyBackend.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace kestrum;
namespace bits = kestrum::hotkeymodifierbits;

namespace {

class HotkeyManagerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after the directory because the path is taken from it, and destroyed before the
    // directory is removed.
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    FakeGlobalHotkeyBackend backend;

    std::unique_ptr<HotkeyManager> makeManager()
    {
        auto manager = std::make_unique<HotkeyManager>(defaults, &backend);
        // A short interval lets several retries fall within the default five-second limit of
        // qWaitFor.
        manager->registry().setRetryInterval(30);
        return manager;
    }

    // Installs counting handlers for all six.
    void registerAll(HotkeyManager& manager, QList<HotkeyAction>* fired)
    {
        // The action is captured by value because the loop variable is gone when the handler runs.
        // The list is held by pointer and has to be alive whenever a press is delivered.
        for (HotkeyAction action : allHotkeyActions())
            manager.registerAction(action, [fired, action] { fired->append(action); });
    }

    static HotkeyModifiers mods(quint64 b) { return HotkeyKeyTable::platformModifiers(b); }
};

} // namespace

TEST_F(HotkeyManagerTest, WithoutStoredValuesTheDefaultsAreInForce)
{
    auto manager = makeManager();
    for (HotkeyAction action : allHotkeyActions())
        EXPECT_EQ(manager->spec(action), defaultSpec(action)) << caseName(action).toStdString();
    EXPECT_EQ(manager->copyPrompt(), (HotkeySpec{8, bits::option, "C"}));
    // Nothing is registered before handlers are installed.
    EXPECT_TRUE(backend.attempts().isEmpty());
}

TEST_F(HotkeyManagerTest, LoadFallsBackForUnusableStoredValues)
{
    const HotkeySpec fallback = defaultSpec(HotkeyAction::copyPrompt);
    struct Case {
        QVariant stored;
        std::optional<HotkeySpec> expected; // none: the fallback
    };
    // 655360 is 0xA0000, option and shift together. Rejected are values with a missing or empty
    // symbol, a code that is negative or too big for 16 bits (99999 is over 65535), no modifier,
    // or a code without a table entry such as 10. Key code 0 is a real key, A, and must not be
    // taken for a missing one. In 655361 the extra low bit is kept as stored instead of being
    // masked off.
    const Case cases[] = {
        {QVariant(), std::nullopt},
        {QByteArray("garbage"), std::nullopt},
        {QByteArray(R"({"keyCode":40,"modifiers":655360})"), std::nullopt},
        {QByteArray(R"({"keyCode":-3,"modifiers":655360,"keySymbol":"K"})"), std::nullopt},
        {QByteArray(R"({"keyCode":99999,"modifiers":655360,"keySymbol":"K"})"), std::nullopt},
        {QByteArray(R"({"keyCode":0,"modifiers":655360,"keySymbol":""})"), std::nullopt},
        {QByteArray(R"({"keyCode":40,"modifiers":0,"keySymbol":"K"})"), std::nullopt},
        {QByteArray(R"({"keyCode":10,"modifiers":524288,"keySymbol":"§"})"), std::nullopt},
        // The same JSON stored as text rather than data is not a stored value.
        {QString(R"({"keyCode":40,"modifiers":655360,"keySymbol":"K"})"), std::nullopt},
        {QByteArray(R"({"keyCode":40,"modifiers":655360,"keySymbol":"K"})"), HotkeySpec{40, 0xA0000, "K"}},
        {QByteArray(R"({"keyCode":0,"modifiers":262144,"keySymbol":"A"})"), HotkeySpec{0, 0x40000, "A"}},
        {QByteArray(R"({"keyCode":40,"modifiers":655361,"keySymbol":"k"})"), HotkeySpec{40, 0xA0001, "k"}},
    };
    for (const Case& c : cases) {
        // An invalid QVariant stands for a key that was never stored, so the key is removed
        // instead of being given an empty value.
        if (c.stored.isValid())
            defaults.setValue("hotkey.copyPrompt", c.stored);
        else
            defaults.remove("hotkey.copyPrompt");
        EXPECT_EQ(HotkeyManager::load(defaults, "hotkey.copyPrompt", fallback), c.expected.value_or(fallback))
            << c.stored.toString().toStdString();
        // Reading never rewrites what is stored.
        EXPECT_EQ(defaults.value("hotkey.copyPrompt"), c.stored);
    }
}

TEST_F(HotkeyManagerTest, SavedCombinationSurvivesANewManagerIncludingTheAKey)
{
    {
        auto manager = makeManager();
        EXPECT_EQ(manager->setHotkey({0, bits::control | bits::option, "A"}, HotkeyAction::copyPrompt).kind,
                  HotkeyChangeResult::Kind::saved);
        EXPECT_EQ(manager->setHotkey({96, bits::command, "F5"}, HotkeyAction::hudToggle).kind,
                  HotkeyChangeResult::Kind::saved);
    }
    // The first manager is destroyed by now, and the second reads through its own UserDefaults on
    // the same path, so values held in the first manager cannot stand in for saved ones.
    UserDefaults reread(defaults.filePath());
    HotkeyManager again(reread, nullptr);
    EXPECT_EQ(again.copyPrompt(), (HotkeySpec{0, bits::control | bits::option, "A"}));
    EXPECT_EQ(again.hudToggle(), (HotkeySpec{96, bits::command, "F5"}));
    EXPECT_EQ(again.screenCapture(), defaultSpec(HotkeyAction::screenCapture));
}

TEST_F(HotkeyManagerTest, SetHotkeyRules)
{
    auto manager = makeManager();
    QSignalSpy changed(manager.get(), &HotkeyManager::specChanged);

    // No modifier, unchanged: nothing happens.
    EXPECT_EQ(manager->setHotkey({40, 0, "K"}, HotkeyAction::copyPrompt), HotkeyChangeResult::cancelled());
    // A bit that is set but stands for no modifier does not make up for a missing one.
    EXPECT_EQ(manager->setHotkey({40, 0x1, "K"}, HotkeyAction::copyPrompt), HotkeyChangeResult::cancelled());
    // Keys the next start could not read back are not saved either.
    EXPECT_EQ(manager->setHotkey({10, bits::option, "\u00A7"}, HotkeyAction::copyPrompt), HotkeyChangeResult::cancelled());
    EXPECT_EQ(manager->setHotkey({0, bits::option, ""}, HotkeyAction::copyPrompt), HotkeyChangeResult::cancelled());
    EXPECT_EQ(manager->setHotkey(defaultSpec(HotkeyAction::copyPrompt), HotkeyAction::copyPrompt),
              HotkeyChangeResult::cancelled());

    // Another action's combination: the first in case order is named.
    const HotkeySpec altS{1, bits::option, "S"};
    // A conflict changes nothing: the checks below find no signal and no stored value for the
    // action.
    EXPECT_EQ(manager->setHotkey(altS, HotkeyAction::copyPrompt),
              HotkeyChangeResult::conflict(altS, HotkeyAction::copyTextPhoto));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(defaults.contains("hotkey.copyPrompt"));
    // The same key and modifiers with another symbol are not the same combination.
    EXPECT_EQ(manager->setHotkey({1, bits::option, "s"}, HotkeyAction::copyPrompt).kind,
              HotkeyChangeResult::Kind::saved);
    EXPECT_EQ(changed.count(), 1);

    const HotkeySpec altK{40, bits::option | bits::shift, "K"};
    EXPECT_EQ(manager->setHotkey(altK, HotkeyAction::hudToggle), HotkeyChangeResult::saved(altK));
    EXPECT_EQ(manager->hudToggle(), altK);
    EXPECT_EQ(HotkeySpec::fromJson(defaults.data("hotkey.hudToggle")), altK);
}

TEST_F(HotkeyManagerTest, PressDispatchesTheRightHandlerOnALaterTurnInOrder)
{
    auto manager = makeManager();
    QList<HotkeyAction> fired;
    registerAll(*manager, &fired);
    ASSERT_EQ(backend.registered().size(), 6);

    // AB03 is the place of key code 8, so Alt with it is the default combination of copyPrompt;
    // the second press is key code 1 with shift added. The return value tells whether a
    // registration matched, before a handler has run.
    ASSERT_TRUE(backend.press("AB03", HotkeyModifier::Alt));
    ASSERT_TRUE(backend.press("AC02", HotkeyModifier::Alt | HotkeyModifier::Shift));
    EXPECT_TRUE(fired.isEmpty()) << "handlers run after the event was dealt with";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired, (QList<HotkeyAction>{HotkeyAction::copyPrompt, HotkeyAction::screenCapture}));

    // A handler registered again replaces the old one.
    int replaced = 0;
    manager->registerAction(HotkeyAction::copyPrompt, [&] { ++replaced; });
    backend.press("AB03", HotkeyModifier::Alt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return replaced == 1; }));
    EXPECT_EQ(fired.size(), 2);
}

TEST_F(HotkeyManagerTest, RefusedRegistrationIsAnnouncedOnceAndRetriedUntilItWorks)
{
    backend.setTaken("SPCE", HotkeyModifier::Alt);
    backend.setTaken("ESC", HotkeyModifier::Alt);
    auto manager = makeManager();
    QSignalSpy failed(manager.get(), &HotkeyManager::registrationFailed);
    QList<HotkeyAction> fired;
    registerAll(*manager, &fired);

    EXPECT_FALSE(manager->isRegistered(HotkeyAction::hudToggle));
    EXPECT_FALSE(manager->isRegistered(HotkeyAction::hudDismiss));
    EXPECT_TRUE(manager->isRegistered(HotkeyAction::copyPrompt));
    EXPECT_EQ(manager->registry().pendingRetryActions(), (QSet<quint32>{3, 5}));
    EXPECT_TRUE(manager->registry().retryScheduled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 2; }));
    EXPECT_EQ(failed.at(0).at(0).value<HotkeyAction>(), HotkeyAction::hudToggle);
    EXPECT_EQ(failed.at(1).at(0).value<HotkeyAction>(), HotkeyAction::hudDismiss);

    // Several retries later: still failing, still not announced again.
    backend.clearAttempts();
    // Attempts are logged by raw value, so three entries of 3 mean three more tries for hudToggle,
    // all refused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.attempts().count(3) >= 3; }));
    EXPECT_EQ(failed.count(), 2);

    // Once the other application lets go, the hot key works; the other one
    // keeps being retried on its own.
    backend.setTaken("SPCE", HotkeyModifier::Alt, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->isRegistered(HotkeyAction::hudToggle); }));
    EXPECT_EQ(manager->registry().pendingRetryActions(), QSet<quint32>{5});
    backend.press("SPCE", HotkeyModifier::Alt);
    // A registration won by a retry reaches the handler installed at the start, with no second
    // registerAction call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{HotkeyAction::hudToggle}; }));
    EXPECT_FALSE(manager->isRegistered(HotkeyAction::hudDismiss));
}

namespace {

// Holds the answers of later registrations until told to give them.
class HeldAnswersBackend : public FakeGlobalHotkeyBackend {
public:
    // The grab itself happens at once, so the backend already holds the combination while the
    // registry is still waiting. That gap is what the test below steps into.
    void registerHotkeyLater(quint32 id, const QByteArray& keyName, HotkeyModifiers modifiers) override
    {
        held.append({id, registerHotkey(id, keyName, modifiers)});
    }
    void unregisterHotkey(quint32 id) override
    {
        // An unregistered id must lose its waiting answer too; otherwise answerAll would report a
        // grab that no longer exists.
        held.removeIf([id](const auto& h) { return h.first == id; });
        FakeGlobalHotkeyBackend::unregisterHotkey(id);
    }
    void answerAll()
    {
        // The list is emptied before the first signal goes out, so a slot that registers or
        // unregisters in response changes the new list and not the one being walked.
        for (const auto& [id, result] : std::exchange(held, {}))
            emit registrationAnswered(id, result);
    }
    QList<std::pair<quint32, HotkeyGrabResult>> held;
};

} // namespace

TEST(HotkeyRegistryRetry, ARetryIsAnsweredLaterAndWhatHappensBeforeTheAnswerWins)
{
    // Each row acts in the gap between the retry's grab and its answer. Suspending gives up the
    // grab, and the late answer must not bring it back; reapplying must end with the action
    // registered once the answers are out. The two flags compare the registry's view with the
    // backend's, which have to agree in each row.
    const struct {
        const char* name;
        std::function<void(HotkeyRegistry&)> before; // between the retry and its answer
        bool registeredAfter;
        bool heldByTheBackend;
    } cases[] = {
        {"nothing", [](HotkeyRegistry&) {}, true, true},
        {"suspended", [](HotkeyRegistry& r) { r.suspendGlobalHotkeys(); }, false, false},
        {"registered again", [](HotkeyRegistry& r) { r.reapplyHotkeys(); }, true, true},
    };
    for (const auto& c : cases) {
        // Backend and registry are new for each row, and the backend comes first so that it
        // outlives the registry, which is given a pointer to it.
        HeldAnswersBackend backend;
        backend.setTaken("SPCE", HotkeyModifier::Alt);
        HotkeyRegistry registry(&backend, [](HotkeyAction action) { return defaultSpec(action); });
        registry.setRetryInterval(10);
        registry.registerAction(HotkeyAction::hudToggle, [] {});
        ASSERT_FALSE(registry.isRegistered(HotkeyAction::hudToggle)) << c.name;
        // The first registration was refused outright, which leads to a retry. Freeing the
        // combination now makes that retry's grab succeed, and its answer lands in the held list.
        backend.setTaken("SPCE", HotkeyModifier::Alt, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.held.isEmpty(); })) << c.name;
        EXPECT_FALSE(registry.isRegistered(HotkeyAction::hudToggle)) << c.name << ": taken before the answer";
        c.before(registry);
        backend.answerAll();
        EXPECT_EQ(registry.isRegistered(HotkeyAction::hudToggle), c.registeredAfter) << c.name;
        EXPECT_EQ(backend.registered().contains(rawValue(HotkeyAction::hudToggle)), c.heldByTheBackend) << c.name;
    }
}

// The backend had to grab again (the keymap changed) and another client was
// quicker: the action is no longer in force, is announced and retried.
TEST_F(HotkeyManagerTest, ARegistrationLostByTheBackendIsAnnouncedAndRetried)
{
    auto manager = makeManager();
    QSignalSpy failed(manager.get(), &HotkeyManager::registrationFailed);
    QSignalSpy changed(manager.get(), &HotkeyManager::registrationsChanged);
    QList<HotkeyAction> fired;
    registerAll(*manager, &fired);
    ASSERT_TRUE(manager->isRegistered(HotkeyAction::copyPrompt));
    // Drops the signals caused by installing the handlers, so the count below covers the loss
    // alone.
    changed.clear();

    // Taken before the loss is reported: waiting for the announcement runs the event loop, and a
    // retry that found the combination free would win it back early.
    backend.setTaken("AB03", HotkeyModifier::Alt);
    backend.loseRegistration(rawValue(HotkeyAction::copyPrompt), HotkeyGrabResult::Refused);
    EXPECT_FALSE(manager->isRegistered(HotkeyAction::copyPrompt));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(manager->registry().pendingRetryActions().contains(rawValue(HotkeyAction::copyPrompt)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).value<HotkeyAction>(), HotkeyAction::copyPrompt);
    // The second argument is the combination that failed, which is still the configured one: a
    // lost registration does not alter the setting.
    EXPECT_EQ(failed.at(0).at(1).value<HotkeySpec>(), manager->copyPrompt());

    backend.setTaken("AB03", HotkeyModifier::Alt, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->isRegistered(HotkeyAction::copyPrompt); }));
    backend.press("AB03", HotkeyModifier::Alt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{HotkeyAction::copyPrompt}; }));
    // Neither the retries nor the final success adds an announcement to the first.
    EXPECT_EQ(failed.count(), 1);
}

TEST_F(HotkeyManagerTest, SavedCombinationThatIsRefusedIsStillSavedButAnnouncedAfterTheChange)
{
    auto manager = makeManager();
    QList<HotkeyAction> fired;
    registerAll(*manager, &fired);
    const HotkeySpec taken{40, bits::control | bits::option, "K"};
    backend.setTaken("AC08", mods(taken.modifiers));

    QStringList order;
    // Both events write to one list, so their order shows. An announcement made inside setHotkey
    // would put "failed" first; the caller has to get its result before it hears of the failure.
    QObject::connect(manager.get(), &HotkeyManager::registrationFailed, [&] { order << "failed"; });
    const HotkeyChangeResult result = manager->setHotkey(taken, HotkeyAction::copyPrompt);
    order << "result";
    EXPECT_EQ(result, HotkeyChangeResult::saved(taken));
    EXPECT_EQ(manager->copyPrompt(), taken);
    EXPECT_FALSE(manager->isRegistered(HotkeyAction::copyPrompt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return order == (QStringList{"result", "failed"}); }));
}

TEST_F(HotkeyManagerTest, ChangeRegistersAllSixAgainWithTheNewCombination)
{
    auto manager = makeManager();
    QList<HotkeyAction> fired;
    registerAll(*manager, &fired);
    // Forgets the attempts from installing the handlers, so the list below holds the ones made by
    // the change.
    backend.clearAttempts();

    manager->setHotkey({40, bits::option, "K"}, HotkeyAction::copyPrompt);
    // One change runs the whole set again in ascending raw value, not just the action concerned.
    // The old combination is free afterwards, so pressing it finds nothing.
    EXPECT_EQ(backend.attempts(), (QList<quint32>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(backend.press("AB03", HotkeyModifier::Alt));
    EXPECT_TRUE(backend.press("AC08", HotkeyModifier::Alt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{HotkeyAction::copyPrompt}; }));
}

TEST_F(HotkeyManagerTest, RecordingSuspendsEveryHotkeyAndEveryWayOutRestoresThem)
{
    auto manager = makeManager();
    QList<HotkeyAction> fired;
    registerAll(*manager, &fired);

    using Exit = std::function<void(HotkeyManager&)>;
    // The accepted key is the one exit that changes a setting, so the check after the loop can
    // expect its combination. It has to wait as well: an accepted combination is committed on a
    // later turn, and the recording lasts until then.
    const QList<std::pair<const char*, Exit>> exits{
        {"cancel", [](HotkeyManager& m) { m.recorder().cancelRecording(); }},
        {"same row again", [](HotkeyManager& m) { m.recorder().toggleRecording(HotkeyAction::hudToggle); }},
        {"escape", [](HotkeyManager& m) { EXPECT_TRUE(m.recorder().handleRecordingKeyPress(53, 0)); }},
        {"accepted key", [](HotkeyManager& m) {
             EXPECT_TRUE(m.recorder().handleRecordingKeyPress(40, bits::option | bits::shift));
             ASSERT_TRUE(QTest::qWaitFor([&] { return !m.recorder().recordingAction(); }));
         }},
    };
    for (const auto& [name, exit] : exits) {
        manager->recorder().toggleRecording(HotkeyAction::hudToggle);
        EXPECT_EQ(manager->recorder().recordingAction(), HotkeyAction::hudToggle) << name;
        EXPECT_TRUE(manager->hotkeysSuspended()) << name;
        // Suspending releases the registrations in the backend instead of ignoring their presses,
        // so a combination typed for the recording is not swallowed by one of the application's
        // own hot keys.
        EXPECT_TRUE(backend.registered().isEmpty()) << name;
        EXPECT_FALSE(backend.press("AB03", HotkeyModifier::Alt)) << name;

        exit(*manager);
        EXPECT_FALSE(manager->recorder().recordingAction()) << name;
        EXPECT_FALSE(manager->hotkeysSuspended()) << name;
        EXPECT_EQ(backend.registered().size(), 6) << name;
    }
    EXPECT_EQ(manager->hudToggle(), (HotkeySpec{40, bits::option | bits::shift, "K"}));
    EXPECT_TRUE(backend.press("AC08", HotkeyModifier::Alt | HotkeyModifier::Shift));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{HotkeyAction::hudToggle}; }));
}

TEST_F(HotkeyManagerTest, ClickingAnotherRowMovesTheRecordingAndKeepsTheSuspension)
{
    auto manager = makeManager();
    QList<HotkeyAction> fired;
    registerAll(*manager, &fired);
    manager->recorder().toggleRecording(HotkeyAction::copyPrompt);
    // A different action moves the recording, whereas the same one again would end it. The hot
    // keys stay released across the move, and the single cancel below restores all six, so
    // suspensions do not add up.
    manager->recorder().toggleRecording(HotkeyAction::openSettings);
    EXPECT_EQ(manager->recorder().recordingAction(), HotkeyAction::openSettings);
    EXPECT_TRUE(backend.registered().isEmpty());
    manager->recorder().cancelRecording();
    EXPECT_EQ(backend.registered().size(), 6);
}

TEST_F(HotkeyManagerTest, RetryDuringARecordingGrabsNothing)
{
    backend.setTaken("SPCE", HotkeyModifier::Alt);
    auto manager = makeManager();
    QList<HotkeyAction> fired;
    registerAll(*manager, &fired);
    // hudToggle was refused, so its retry is still pending when the recording starts.
    manager->recorder().toggleRecording(HotkeyAction::copyPrompt);
    backend.setTaken("SPCE", HotkeyModifier::Alt, false);
    // The retry comes due while recording and grabs nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->registry().retryScheduled(); }));
    // The combination is free by now, so it is the suspension that keeps the retry from grabbing
    // it.
    EXPECT_TRUE(backend.registered().isEmpty());
    manager->recorder().cancelRecording();
    EXPECT_EQ(backend.registered().size(), 6);
    EXPECT_TRUE(manager->isRegistered(HotkeyAction::hudToggle));
}

TEST_F(HotkeyManagerTest, RecordingKeyRules)
{
    auto manager = makeManager();
    QList<std::pair<HotkeyAction, HotkeyChangeResult>> results;
    QObject::connect(&manager->recorder(), &HotkeyRecorder::hotkeyChangeFinished, [&](HotkeyAction a, const HotkeyChangeResult& r) { results.append({a, r}); });

    // Not recording: nothing is consumed.
    EXPECT_FALSE(manager->recorder().handleRecordingKeyPress(40, bits::option));
    EXPECT_FALSE(manager->recorder().handleRecordingModifiers(bits::option));

    manager->recorder().toggleRecording(HotkeyAction::copyPrompt);
    QSignalSpy live(&manager->recorder(), &HotkeyRecorder::recordingChanged);
    // 0x10000 is filtered out of the live modifiers, leaving 0xA0000, option plus shift. This call
    // and the one that clears them give one signal each.
    EXPECT_TRUE(manager->recorder().handleRecordingModifiers(bits::option | bits::shift | 0x10000));
    EXPECT_EQ(manager->recorder().recordingLiveModifiers(), quint64(0xA0000));
    EXPECT_TRUE(manager->recorder().handleRecordingModifiers(0));
    EXPECT_EQ(manager->recorder().recordingLiveModifiers(), quint64(0));
    EXPECT_EQ(live.count(), 2);

    // A key without a modifier, and a key outside the table, reach the window.
    EXPECT_FALSE(manager->recorder().handleRecordingKeyPress(40, 0));
    // An empty code is what a key without a table entry gives. The recording goes on after these
    // refusals, as the check on the action below shows.
    EXPECT_FALSE(manager->recorder().handleRecordingKeyPress(std::nullopt, bits::option));
    EXPECT_FALSE(manager->recorder().handleRecordingKeyPress(10, bits::option));
    EXPECT_EQ(manager->recorder().recordingAction(), HotkeyAction::copyPrompt);

    // Escape with a modifier is a combination like any other.
    EXPECT_TRUE(manager->recorder().handleRecordingKeyPress(53, bits::control));
    // The live key is set at once, while the result comes on a later turn.
    EXPECT_EQ(manager->recorder().recordingLiveKey(), QStringLiteral("\u238B"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0].first, HotkeyAction::copyPrompt);
    EXPECT_EQ(results[0].second, HotkeyChangeResult::saved({53, bits::control, "\u238B"}));
    EXPECT_EQ(manager->copyPrompt().displayText(), "Ctrl+Esc");

    // Escape alone cancels without a result.
    manager->recorder().toggleRecording(HotkeyAction::copyPrompt);
    EXPECT_TRUE(manager->recorder().handleRecordingKeyPress(53, 0));
    EXPECT_FALSE(manager->recorder().recordingAction());
    QCoreApplication::sendPostedEvents(); // a commit would already be queued
    EXPECT_EQ(results.size(), 1);

    // Recording the combination of another action reports the conflict.
    manager->recorder().toggleRecording(HotkeyAction::copyPrompt);
    EXPECT_TRUE(manager->recorder().handleRecordingKeyPress(1, bits::option));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }));
    // A conflict counts as a result too, and the recording ends with it instead of waiting for
    // another key.
    EXPECT_EQ(results[1].second, HotkeyChangeResult::conflict({1, bits::option, "S"}, HotkeyAction::copyTextPhoto));
    EXPECT_FALSE(manager->recorder().recordingAction());
}

TEST_F(HotkeyManagerTest, OnlyTheLastOfTwoQuickKeyPressesIsCommitted)
{
    auto manager = makeManager();
    QList<HotkeyChangeResult> results;
    QObject::connect(&manager->recorder(), &HotkeyRecorder::hotkeyChangeFinished, [&](HotkeyAction, const HotkeyChangeResult& r) { results << r; });
    manager->recorder().toggleRecording(HotkeyAction::screenCapture);
    EXPECT_TRUE(manager->recorder().handleRecordingKeyPress(40, bits::option));
    // Recording is still on after the first key because its commit waits for a later turn. The
    // second key takes over, so K is dropped without a result and L is saved.
    EXPECT_TRUE(manager->recorder().handleRecordingKeyPress(37, bits::option));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 1; }));
    QCoreApplication::sendPostedEvents(); // a second commit would already be queued
    EXPECT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], HotkeyChangeResult::saved({37, bits::option, "L"}));
    EXPECT_EQ(manager->screenCapture(), (HotkeySpec{37, bits::option, "L"}));
}

TEST_F(HotkeyManagerTest, SharedIsTheLiveInstance)
{
    {
        // The manager makes itself known while it is alive and withdraws when destroyed, so a
        // caller gets null outside its lifetime and has to check for it.
        auto manager = makeManager();
        EXPECT_EQ(HotkeyManager::shared(), manager.get());
    }
    EXPECT_EQ(HotkeyManager::shared(), nullptr);
}
