/*
 * Runs AppDelegate's capture commands, hot keys, tray menu and toasts with fakes in place of the
 * desktop, and checks the results from outside. The fixture fills AppDelegate::Services with
 * pointers to its own fakes, records toast texts through toastShown and launches the delegate
 * before a test body starts. Text captures finish through the event loop, so those tests wait with
 * qWaitFor, while screenshot commands are checked straight after the call. Settings go through the
 * one shared UserDefaults, so the keys used here are cleared before and after a test. The last
 * test builds its own delegate over a real store to check the order of launch work.
 */
#include "ShellFakes.h"

#include "core/hotkeys/HotkeyKeyTable.h"
#include "core/hotkeys/HotkeyManager.h"
#include "core/l10n/L10n.h"
#include "core/migrations/DataMigrationService.h"
#include "core/migrations/LaunchMaintenance.h"
#include "core/tags/SmartTagEngine.h"
#include "core/settings/UserDefaults.h"
#include "core/shell/SelectedTextCapture.h"
#include "core/workspace/WorkspaceMonitor.h"
#include "platform/fake/FakeFrontmostApplicationProvider.h"
#include "platform/fake/FakeGlobalHotkeyBackend.h"
#include "platform/fake/FakeSelectionReader.h"
#include "platform/fake/FakeSyntheticCopy.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/CaptureToastPanel.h"
#include "ui/shell/CaptureToastPresenter.h"
#include "ui/shell/StatusTrayItem.h"
#include "support/TempStore.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// The frontmost window and the scripted primary selections share this id, so that a capture looks
// for text in the window that has it.
constexpr quint64 kWindow = 0x3c00011;

// Members are built in declaration order, so the fakes stand above the monitor and the
// SelectedTextCapture made from them, and the objects whose addresses the delegate receives stand
// above the delegate.
class AppDelegateTest : public ::testing::Test {
protected:
    // The application observes the one shared instance; so does this test.
    UserDefaults& defaults = UserDefaults::shared();
    FakeGlobalHotkeyBackend hotkeyBackend;
    std::unique_ptr<HotkeyManager> hotkeyManager;
    FakeFrontmostApplicationProvider provider;
    WorkspaceMonitor workspace{provider};
    FakeSelectionReader selections;
    FakeSyntheticCopy copy;
    SelectedTextCapture selectedText{workspace, selections, copy};
    RecordingCapturePipeline pipeline;
    ScriptedRegionCapture region;
    RecordingWindowActions windows;
    // Read through a lambda at each call, so a test can grant or withdraw access while the
    // delegate is running.
    bool accessAvailable = true;
    // Holds the argument of each alert run, so its size counts the alerts and its values tell
    // which variant was asked for.
    QList<bool> alertsShown;
    // The scripted answer to the alert; a test sets it before the command that raises the alert.
    AccessibilityAlert::Choice alertChoice = AccessibilityAlert::Choice::cancel;
    std::unique_ptr<AppDelegate> delegate;
    // Written by the toastShown lambda. It is declared after delegate and would be destroyed
    // before it, so TearDown resets the delegate by hand while this list still exists.
    QStringList toasts;

    void SetUp() override
    {
        // Cleared before the manager is built on these defaults, so it starts without a
        // combination left behind by an earlier test.
        clearDefaults();
        hotkeyManager = std::make_unique<HotkeyManager>(defaults, &hotkeyBackend);
        FrontmostApplication front;
        front.window = {kWindow, 4321, true};
        front.name = QStringLiteral("Text Editor");
        front.bundleIdentifier = QStringLiteral("org.example.Editor");
        provider.setFrontmost(front);

        AppDelegate::Services services;
        services.defaults = &defaults;
        services.hotkeys = hotkeyManager.get();
        services.workspace = &workspace;
        services.selectedText = &selectedText;
        services.pipeline = &pipeline;
        services.regionCapture = &region;
        services.windows = &windows;
        services.captureAccessAvailable = [this] { return accessAvailable; };
        services.runAccessibilityAlert = [this](bool installed) {
            alertsShown.append(installed);
            return alertChoice;
        };
        delegate = std::make_unique<AppDelegate>(std::move(services));
        // Connected before the launch call, so a toast shown during launch would be recorded too.
        // There is no receiver object, so the connection lasts as long as the presenter does.
        QObject::connect(&delegate->toasts(), &CaptureToastPresenter::toastShown,
                         [this](const QString& text) { toasts.append(text); });
        delegate->applicationDidFinishLaunching();
    }
    void TearDown() override
    {
        // The delegate holds a raw pointer to the manager and has to go first. The defaults are
        // cleared last, when neither object is left to react to the removals.
        delegate.reset();
        hotkeyManager.reset();
        clearDefaults();
    }
    // Removes just the keys that these tests change, with one key per hot key action; other values
    // in the shared defaults stay as they are.
    void clearDefaults()
    {
        defaults.remove(QStringLiteral("appLanguage"));
        defaults.remove(QStringLiteral("sidebarTagsExpanded"));
        for (HotkeyAction action : allHotkeyActions())
            defaults.remove(userDefaultsKey(action));
    }
    // Presses whatever combination the action has now: the stored key code becomes the backend's
    // key name and the modifiers are converted to the platform's. The name is dereferenced
    // unchecked, so the key must be in HotkeyKeyTable. A failed assertion leaves this helper only,
    // not the calling test.
    void press(HotkeyAction action)
    {
        const HotkeySpec spec = hotkeyManager->spec(action);
        ASSERT_TRUE(hotkeyBackend.press(*HotkeyKeyTable::keyNameForKeyCode(spec.keyCode),
                                        HotkeyKeyTable::platformModifiers(spec.modifiers)));
    }

    // Looks the expected text up in the current language, so a comparison does not depend on which
    // language that is.
    QString text(const char* key) const { return L10n::text(QString::fromLatin1(key), currentAppLanguage()); }
    // A separator gets an entry of its own, "-", so an index here is also the index in the menu's
    // actions().
    QStringList menuTitles() const
    {
        QStringList titles;
        for (QAction* action : delegate->statusItem()->menu()->actions())
            titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return titles;
    }
};

} // namespace

TEST_F(AppDelegateTest, LaunchRegistersTheSixHotKeysAndBuildsTheMenu)
{
    for (HotkeyAction action : allHotkeyActions())
        EXPECT_TRUE(hotkeyManager->isRegistered(action)) << caseName(action).toStdString();
    // Nine entries with the separators counted.
    EXPECT_EQ(menuTitles().size(), 9);
}

TEST_F(AppDelegateTest, SelectedTextIsCapturedWithItsSourceAndSavedToastShown)
{
    // The spaces around the text are there to be trimmed: the pipeline must receive "a prompt to
    // keep".
    selections.setPrimary(kWindow, {SelectionContent::Kind::Text, QStringLiteral("  a prompt to keep  ")});
    delegate->handleClipboardCapture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 3000));
    ASSERT_EQ(pipeline.calls.size(), 1);
    EXPECT_EQ(pipeline.calls[0].kind, QStringLiteral("text"));
    EXPECT_EQ(pipeline.calls[0].text, QStringLiteral("a prompt to keep"));
    EXPECT_EQ(pipeline.calls[0].source.name, QStringLiteral("Text Editor"));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Prompt saved.")});
    ASSERT_NE(delegate->toasts().currentPanel(), nullptr);
    EXPECT_EQ(delegate->toasts().currentPanel()->messageText(), QStringLiteral("Prompt saved."));
}

TEST_F(AppDelegateTest, SavedToastSpeaksRussianWhenChosen)
{
    // Set after launch, so the toast has to pick its language when it is shown and not when the
    // delegate is built.
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("ru"));
    selections.setPrimary(kWindow, {SelectionContent::Kind::Text, QStringLiteral("текст")});
    delegate->handleClipboardCapture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 3000));
    EXPECT_EQ(toasts.last(), QStringLiteral("Промпт сохранён."));
}

TEST_F(AppDelegateTest, DuplicateOutcomeShowsTheDuplicateToast)
{
    // The fake pipeline compares no texts; the outcome is scripted, and the test covers the step
    // from outcome to toast.
    pipeline.nextOutcome = CaptureOutcome::duplicate();
    selections.setPrimary(kWindow, {SelectionContent::Kind::Text, QStringLiteral("again")});
    delegate->handleClipboardCapture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 3000));
    EXPECT_EQ(toasts.last(), text("captureDuplicate"));
}

TEST_F(AppDelegateTest, NoFrontmostApplicationShowsSourceUnavailable)
{
    // Without a frontmost application there is no source to record, so both commands must stop
    // before the pipeline or the region capture is reached.
    provider.setFrontmost(std::nullopt);
    delegate->handleClipboardCapture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 3000));
    EXPECT_EQ(toasts.last(), text("captureSourceUnavailable"));
    EXPECT_TRUE(pipeline.calls.isEmpty());

    toasts.clear();
    delegate->handleScreenshotOnlyCapture();
    // Compared without waiting: this refusal comes before the command returns, unlike the one for
    // text above.
    EXPECT_EQ(toasts, QStringList{text("captureSourceUnavailable")});
    EXPECT_EQ(region.starts, 0);
}

TEST_F(AppDelegateTest, NothingSelectedShowsNoSelectionAfterThePolling)
{
    // No selection is scripted, so the capture has to give up by itself; the limit of 5000 ms,
    // longer than in the other text tests, leaves room for its polling.
    delegate->handleClipboardCapture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 5000));
    EXPECT_EQ(toasts.last(), text("captureNoSelection"));
    EXPECT_TRUE(pipeline.calls.isEmpty());
}

TEST_F(AppDelegateTest, MissingAccessOpensTheAlertAndCheckAgainReportsStillDisabled)
{
    // Access is asked for in two places: the delegate uses the lambda behind accessAvailable, and
    // SelectedTextCapture has the fake copy. Both have to refuse.
    accessAvailable = false;
    copy.setAvailable(false);
    alertChoice = AccessibilityAlert::Choice::checkAgain;
    delegate->handleClipboardCapture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alertsShown.isEmpty(); }, 4000));
    EXPECT_EQ(alertsShown.size(), 1);
    EXPECT_FALSE(alertsShown[0]); // a build-tree binary gets the development message
    // No second wait: the answer to the alert must be handled, toast included, in the same turn of
    // the event loop that ran the alert. Access is still off at that point, so checkAgain reports
    // it as disabled and starts no polling.
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last(), text("accessibilityStillDisabled"));
    EXPECT_FALSE(delegate->accessibilityPolling());
    EXPECT_TRUE(pipeline.calls.isEmpty());
}

TEST_F(AppDelegateTest, OpenSettingsChoiceWatchesUntilAccessArrives)
{
    accessAvailable = false;
    alertChoice = AccessibilityAlert::Choice::openSettings;
    delegate->showAccessibilitySettingsAlert();
    EXPECT_TRUE(delegate->accessibilityPolling());
    EXPECT_TRUE(toasts.isEmpty());
    // Only the flag changes and nothing is signalled, so the toast can come only from the delegate
    // asking again. One toast is expected, after which the polling has ended.
    accessAvailable = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 3000));
    EXPECT_EQ(toasts, QStringList{text("accessibilityGranted")});
    EXPECT_FALSE(delegate->accessibilityPolling());
}

TEST_F(AppDelegateTest, ScreenshotCommandCancelledOrSaved)
{
    // The region fake has no picture yet, and a null image counts as cancelled: a toast, but no
    // pipeline call.
    delegate->handleScreenshotOnlyCapture();
    EXPECT_EQ(toasts.last(), text("captureCancelled"));
    EXPECT_TRUE(pipeline.calls.isEmpty());

    region.result = QImage(20, 20, QImage::Format_RGB32);
    // QImage leaves the pixels of a new image uninitialised, so they are given a value before use.
    region.result.fill(Qt::green);
    pipeline.nextOutcome = CaptureOutcome::saved(PromptCaptureType::screenshot);
    delegate->handleScreenshotOnlyCapture();
    ASSERT_EQ(pipeline.calls.size(), 1);
    EXPECT_EQ(pipeline.calls[0].kind, QStringLiteral("image"));
    EXPECT_EQ(pipeline.calls[0].source.name, QStringLiteral("Text Editor"));
    EXPECT_EQ(toasts.last(), text("screenshotSaved"));
}

TEST_F(AppDelegateTest, QuickGrabHandsTextToTheScreenshotCapture)
{
    // No picture is scripted for the region fake; the trimmed text must still reach the pipeline
    // as a textWithScreenshot call.
    selections.setPrimary(kWindow, {SelectionContent::Kind::Text, QStringLiteral(" with a picture ")});
    delegate->handleQuickGrab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pipeline.calls.isEmpty(); }, 3000));
    EXPECT_EQ(pipeline.calls[0].kind, QStringLiteral("textWithScreenshot"));
    EXPECT_EQ(pipeline.calls[0].text, QStringLiteral("with a picture"));
}

TEST_F(AppDelegateTest, HotKeysDispatchToTheirCommands)
{
    // All three are pressed before the wait, and the list comparison below also checks that they
    // are carried out in that order.
    press(HotkeyAction::hudToggle);
    press(HotkeyAction::hudDismiss);
    press(HotkeyAction::openSettings);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.calls.size() == 3; }, 3000));
    EXPECT_EQ(windows.calls,
              (QStringList{QStringLiteral("toggleLibrary"), QStringLiteral("hideLibrary"), QStringLiteral("settings")}));
}

TEST_F(AppDelegateTest, MenuRebuildsOnLanguageAndHotkeyChangesOnly)
{
    const QStringList english = menuTitles();
    EXPECT_TRUE(english[0].startsWith(L10n::text(QStringLiteral("settingsMenuTitle"), AppLanguage::en)));

    // A setting that the menu does not show; the titles must stay the same after it changes.
    defaults.setValue(QStringLiteral("sidebarTagsExpanded"), false);
    EXPECT_EQ(menuTitles(), english);
    // Kept for its address alone, to show that a language change creates new actions instead of
    // renaming the old ones. It must not be dereferenced after the change, since the rebuild may
    // have deleted it.
    QAction* before = delegate->statusItem()->menu()->actions().first();

    defaults.setValue(QStringLiteral("appLanguage"), QStringLiteral("ru"));
    const QStringList russian = menuTitles();
    EXPECT_NE(delegate->statusItem()->menu()->actions().first(), before);
    // Qt puts the part of a menu text after the tab into the shortcut column, so title and keys
    // are one string here.
    EXPECT_EQ(russian[8], L10n::text(QStringLiteral("quit"), AppLanguage::ru) + QStringLiteral("\tCtrl+Q"));

    // Control and option together are written as Ctrl+Alt, so the first entry must end in
    // "Ctrl+Alt+P" once the change is saved.
    const HotkeySpec settings{35, hotkeymodifierbits::control | hotkeymodifierbits::option, QStringLiteral("P")};
    ASSERT_EQ(hotkeyManager->setHotkey(settings, HotkeyAction::openSettings).kind, HotkeyChangeResult::Kind::saved);
    EXPECT_TRUE(menuTitles()[0].endsWith(QStringLiteral("\tCtrl+Alt+P")));
}

TEST_F(AppDelegateTest, MenuCommandsReachTheWindows)
{
    // Positions include separators, so a new entry or separator in the menu shifts the numbers
    // below. Entry 8 is quit and is not triggered.
    const QList<QAction*> actions = delegate->statusItem()->menu()->actions();
    actions[0]->trigger();
    actions[2]->trigger();
    actions[4]->trigger();
    actions[5]->trigger();
    actions[6]->trigger();
    EXPECT_EQ(windows.calls, (QStringList{QStringLiteral("settings"), QStringLiteral("toggleLibrary"),
                                          QStringLiteral("statistics"), QStringLiteral("backups"),
                                          QStringLiteral("about")}));
}

TEST_F(AppDelegateTest, HotkeyChangeShowsItsToast)
{
    const HotkeySpec settings{35, hotkeymodifierbits::control | hotkeymodifierbits::option, QStringLiteral("P")};
    delegate->showHotkeyChangeToast(HotkeyAction::openSettings, HotkeyChangeResult::saved(settings));
    EXPECT_EQ(toasts.last(), QStringLiteral("Hotkey saved: Ctrl+Alt+P"));
    // A cancelled change is silent, so the count stays at the one toast from the saved change.
    delegate->showHotkeyChangeToast(HotkeyAction::openSettings, HotkeyChangeResult::cancelled());
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(AppDelegateTest, NewToastReplacesTheOldOneAtOnce)
{
    delegate->showCaptureMessage(QStringLiteral("promptSaved"));
    // A QPointer turns null if the replaced panel is deleted, so the check below can accept a
    // panel that is either gone or hidden.
    QPointer<CaptureToastPanel> first = delegate->toasts().currentPanel();
    ASSERT_TRUE(first);
    delegate->showCaptureMessage(QStringLiteral("captureFailed"));
    CaptureToastPanel* second = delegate->toasts().currentPanel();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(second->messageText(), text("captureFailed"));
    EXPECT_EQ(second->height(), 56);
    EXPECT_EQ(second->width(), 390);
    // A toast must not take the focus from the application the user is working in.
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    // It goes away by itself after its display time and fade-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->toasts().currentPanel() == nullptr; }, 5000));
}

TEST_F(AppDelegateTest, ToastShowsTextLiterally)
{
    delegate->presentToast({QStringLiteral("<b>bold</b> & more"), QStringLiteral("checkmark.circle.fill"), ToastTint::green});
    ASSERT_NE(delegate->toasts().currentPanel(), nullptr);
    int textLabels = 0;
    for (QLabel* l : delegate->toasts().currentPanel()->findChildren<QLabel*>()) {
        // Labels without text are passed over, which leaves the message label as the one to count.
        // It must be PlainText, because QLabel's default format would detect the tags and render
        // them.
        if (l->text().isEmpty())
            continue;
        ++textLabels;
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(textLabels, 1);
    EXPECT_EQ(delegate->toasts().currentPanel()->messageText(), QStringLiteral("<b>bold</b> & more"));
}

// Two combinations held by other applications (a window manager owns Alt+Space
// and Alt+Esc): one toast names both, instead of the second hiding the first.
TEST_F(AppDelegateTest, RefusedCombinationsShareOneToast)
{
    hotkeyBackend.setTaken("SPCE", HotkeyModifier::Alt);
    hotkeyBackend.setTaken("ESC", HotkeyModifier::Alt);
    // Both combinations were free at launch and are taken only now, so registering again is what
    // produces the two refusals.
    hotkeyManager->reapplyHotkeys();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }));
    // Delivers what is still queued after the first toast, so a separate second one would be in
    // the list before it is compared.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(toasts, QStringList{QStringLiteral("These combinations are taken by other applications: "
                                                 "Alt+Space (Open Kestrum), Alt+Esc (Close Kestrum)")});

    // A later refusal of one combination alone gets the single message.
    toasts.clear();
    hotkeyBackend.setTaken("AB03", HotkeyModifier::Alt);
    // The earlier report is forgotten first, so that this refusal counts as a new one. Going
    // through the registry retries a single action, where reapplyHotkeys() goes through them all.
    hotkeyManager->registry().forgetReportedFailure(HotkeyAction::copyPrompt);
    hotkeyManager->registry().registerHotkey(HotkeyAction::copyPrompt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Combination Alt+C for Copy prompt is taken by another application")});
}

// The tray menu, the hot keys and the event loop come first; the store's
// launch work runs on a worker afterwards. Here another connection holds the
// store's write lock, so the worker waits while the shell already answers;
// once it has written, the views hear of it, and only then do the captures
// read the library.
TEST(AppDelegateLaunch, TheTrayAndHotKeysAnswerWhileTheLaunchWorkWaitsForTheStore)
{
    TempStore store;
    ASSERT_TRUE(store.openStore());
    // A prompt with an old Russian category name; the launch work has to turn it into "code",
    // which proves at the end that it really wrote to the store.
    PromptItem legacy;
    legacy.id = QUuid::createUuid();
    legacy.title = QStringLiteral("t");
    legacy.category = QString::fromUtf8("Код");
    legacy.createdAt = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(store.context().insertPrompt(legacy));
    SmartTagEngine engine;
    DataMigrationService migrations(engine, *store.files);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store.container->path()).constData(), &other), SQLITE_OK);
    // IMMEDIATE takes SQLite's write lock at once, whereas a plain BEGIN would wait for the first
    // write and hold nobody up.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    FakeGlobalHotkeyBackend backend;
    HotkeyManager hotkeys(*store.defaults, &backend);
    AppDelegate::Services services;
    services.defaults = store.defaults.get();
    services.container = store.container.get();
    services.hotkeys = &hotkeys;
    services.migrations = &migrations;
    RecordingCapturePipeline pipeline;
    services.pipeline = &pipeline;
    AppDelegate delegate(std::move(services));
    // Attached before the launch, so a signal sent too early would be counted as well.
    QSignalSpy changed(store.container.get(), &AppModelContainer::changed);
    delegate.applicationDidFinishLaunching();

    ASSERT_NE(delegate.statusItem(), nullptr);
    EXPECT_EQ(delegate.statusItem()->menu()->actions().size(), 9);
    EXPECT_TRUE(hotkeys.isRegistered(HotkeyAction::hudToggle));
    bool answered = false;
    // A queued call runs only when the event loop turns, so an answer within two seconds shows
    // that the main thread is not waiting for the lock.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { answered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 2000));
    ASSERT_NE(delegate.launchMaintenance(), nullptr);
    EXPECT_TRUE(delegate.launchMaintenance()->isRunning());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(pipeline.prepared, 0);

    // Nothing was written on this connection; ending its transaction frees the lock and lets the
    // worker go on.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.launchMaintenance()->isRunning(); }, 10000));
    // Counted without further waiting, so the signal and the preparation of the pipeline must both
    // have happened, once each, by the time the work is seen as finished.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(pipeline.prepared, 1);
    EXPECT_EQ(store.context().fetchPrompt(legacy.id)->category, "code");
}
