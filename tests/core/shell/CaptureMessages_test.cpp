/*
 * Checks how capture results and hotkey changes become toasts. A capture outcome gives a message
 * key, and the key decides symbol, tint and localised text. Hotkey toasts are built from the
 * action's title and the combination, in the language passed in. A change that leaves nothing to
 * tell gives no toast, so that function returns an optional.
 */
#include "core/shell/CaptureMessages.h"

#include "core/hotkeys/HotkeyKeyTable.h"
#include "core/l10n/L10n.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(CaptureMessagesTest, OutcomeGivesItsMessageKey)
{
    // Text with a screenshot counts as a prompt and shares the key of plain text; a screenshot
    // alone has its own.
    const struct {
        CaptureOutcome outcome;
        const char* key;
    } cases[] = {
        {CaptureOutcome::saved(PromptCaptureType::text), "promptSaved"},
        {CaptureOutcome::saved(PromptCaptureType::textWithScreenshot), "promptSaved"},
        {CaptureOutcome::saved(PromptCaptureType::screenshot), "screenshotSaved"},
        {CaptureOutcome::duplicate(), "captureDuplicate"},
        {CaptureOutcome::failed(), "captureFailed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptureMessages::outcomeMessageKey(c.outcome), QString::fromLatin1(c.key)) << c.key;
}

TEST(CaptureMessagesTest, KeyGivesSymbolAndTintOfItsClass)
{
    // The keys fall into three classes: an orange exclamation mark for a capture that did not work
    // out or lacks access, a grey-level cross for a cancelled one, and a green check mark for
    // success.
    const struct {
        const char* key;
        const char* symbol;
        ToastTint tint;
    } cases[] = {
        {"captureDuplicate", "exclamationmark.circle.fill", ToastTint::orange},
        {"captureFailed", "exclamationmark.circle.fill", ToastTint::orange},
        {"captureNoSelection", "exclamationmark.circle.fill", ToastTint::orange},
        {"captureAccessibilityRequired", "exclamationmark.circle.fill", ToastTint::orange},
        {"captureSourceUnavailable", "exclamationmark.circle.fill", ToastTint::orange},
        {"accessibilityStillDisabled", "exclamationmark.circle.fill", ToastTint::orange},
        {"captureCancelled", "xmark.circle.fill", ToastTint::secondary},
        {"promptSaved", "checkmark.circle.fill", ToastTint::green},
        {"screenshotSaved", "checkmark.circle.fill", ToastTint::green},
        {"accessibilityGranted", "checkmark.circle.fill", ToastTint::green},
    };
    for (const auto& c : cases) {
        const ToastMessage toast = CaptureMessages::messageToast(QString::fromLatin1(c.key), AppLanguage::en);
        EXPECT_EQ(toast.symbol, QString::fromLatin1(c.symbol)) << c.key;
        EXPECT_EQ(toast.tint, c.tint) << c.key;
        // The text is compared with the string table and not with a literal, so rewording a
        // message does not break this test.
        EXPECT_EQ(toast.text, L10n::text(QString::fromLatin1(c.key), AppLanguage::en)) << c.key;
    }
}

TEST(CaptureMessagesTest, PromptSavedTextFollowsTheLanguage)
{
    // Literals are used here on purpose of comparison: looking the text up again could not show
    // that the two languages really differ.
    EXPECT_EQ(CaptureMessages::messageToast(QStringLiteral("promptSaved"), AppLanguage::en).text,
              QStringLiteral("Prompt saved."));
    EXPECT_EQ(CaptureMessages::messageToast(QStringLiteral("promptSaved"), AppLanguage::ru).text,
              QStringLiteral("Промпт сохранён."));
}

TEST(CaptureMessagesTest, UnknownKeyShowsTheKeyItself)
{
    // The lookup falls back to the key, so a mistyped key shows up on screen instead of an empty
    // toast.
    EXPECT_EQ(CaptureMessages::messageToast(QStringLiteral("noSuchMessageKey"), AppLanguage::de).text,
              QStringLiteral("noSuchMessageKey"));
}

TEST(CaptureMessagesTest, SavedHotkeyShowsItsCombination)
{
    // The text lists the modifiers first and the stored label last, giving "Ctrl+Alt+P".
    const HotkeySpec spec{35, hotkeymodifierbits::control | hotkeymodifierbits::option, QStringLiteral("P")};
    const auto toast = CaptureMessages::hotkeyChangeToast(HotkeyAction::openSettings, HotkeyChangeResult::saved(spec),
                                                          AppLanguage::en);
    // An ASSERT, because the lines below dereference the optional, which must not be done when it
    // is empty.
    ASSERT_TRUE(toast.has_value());
    EXPECT_EQ(toast->text, QStringLiteral("Hotkey saved: Ctrl+Alt+P"));
    EXPECT_EQ(toast->symbol, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(toast->tint, ToastTint::green);
}

TEST(CaptureMessagesTest, ConflictNamesTheOtherActionByItsTitle)
{
    // The combination tried for copyPrompt is the default of hudToggle. The result carries both
    // the combination and the action that holds it, and the toast must name that holder, not the
    // action being changed.
    const HotkeySpec spec = defaultSpec(HotkeyAction::hudToggle);
    const auto toast = CaptureMessages::hotkeyChangeToast(
        HotkeyAction::copyPrompt, HotkeyChangeResult::conflict(spec, HotkeyAction::hudToggle), AppLanguage::en);
    ASSERT_TRUE(toast.has_value());
    // The combination is taken from displayText(), so this test does not depend on which keys are
    // the default.
    EXPECT_EQ(toast->text, QStringLiteral("Combination %1 is already used by Open Kestrum").arg(spec.displayText()));
    // A triangle here, unlike the circle that the capture warnings use with the same tint.
    EXPECT_EQ(toast->symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(toast->tint, ToastTint::orange);
}

TEST(CaptureMessagesTest, UnavailableCombinationNamesItsActionAndCombination)
{
    // The literals below contain "Alt+C", so changing the default combination of this action means
    // changing them too.
    const HotkeySpec spec = defaultSpec(HotkeyAction::copyPrompt);
    const ToastMessage en = CaptureMessages::hotkeyUnavailableToast(HotkeyAction::copyPrompt, spec, AppLanguage::en);
    EXPECT_EQ(en.text, QStringLiteral("Combination Alt+C for Copy prompt is taken by another application"));
    EXPECT_EQ(en.tint, ToastTint::orange);
    // The sentence and the action's title are translated, while the combination keeps its
    // spelling.
    const ToastMessage ru = CaptureMessages::hotkeyUnavailableToast(HotkeyAction::copyPrompt, spec, AppLanguage::ru);
    EXPECT_EQ(ru.text, QStringLiteral("Комбинация Alt+C для функции «Копировать промпт» занята другим приложением"));
}

TEST(CaptureMessagesTest, CancelledChangeShowsNothing)
{
    // No toast at all, unlike a cancelled capture, which has a message of its own.
    EXPECT_FALSE(CaptureMessages::hotkeyChangeToast(HotkeyAction::copyPrompt, HotkeyChangeResult::cancelled(),
                                                    AppLanguage::en)
                     .has_value());
}

TEST(CaptureMessagesTest, EveryActionHasItsOwnTitle)
{
    // The string keys do not follow the action names: hudToggle uses "openKestrumHotkey" and
    // hudDismiss "closeKestrumHotkey". An action is covered here only if it has a row, so a new
    // one needs adding by hand.
    const struct {
        HotkeyAction action;
        const char* key;
    } cases[] = {
        {HotkeyAction::copyPrompt, "copyPrompt"},
        {HotkeyAction::screenCapture, "screenCaptureHotkey"},
        {HotkeyAction::hudToggle, "openKestrumHotkey"},
        {HotkeyAction::copyTextPhoto, "copyTextPhotoHotkey"},
        {HotkeyAction::hudDismiss, "closeKestrumHotkey"},
        {HotkeyAction::openSettings, "openSettingsHotkey"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptureMessages::hotkeyActionTitle(c.action, AppLanguage::fr),
                  L10n::text(QString::fromLatin1(c.key), AppLanguage::fr))
            << c.key;
}
