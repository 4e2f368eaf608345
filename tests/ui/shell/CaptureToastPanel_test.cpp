/*
 * Builds CaptureToastPanel directly, without showing it, and checks that messages fit and that the
 * height follows the text. everyToast() gathers the messages for a language, and
 * expectShownWhole() lays out a panel and compares its label with the room the text needs. Toasts
 * go through that check in each application language, and fixed samples pin down the heights.
 */
#include "core/hotkeys/HotkeyAction.h"
#include "core/hotkeys/HotkeyChangeResult.h"
#include "core/hotkeys/HotkeySpec.h"
#include "core/shell/CaptureMessages.h"
#include "core/shell/ToastGeometry.h"
#include "ui/shell/CaptureToastPanel.h"

#include <QLabel>
#include <QLayout>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Every toast a user can meet, with the longest names its placeholders take.
QList<ToastMessage> everyToast(AppLanguage language)
{
    QList<ToastMessage> toasts;
    for (const char* key : {"promptSaved", "screenshotSaved", "captureDuplicate", "captureFailed",
                            "captureNoSelection", "captureTextTooLong", "captureAccessibilityRequired",
                            "captureSourceUnavailable", "accessibilityStillDisabled", "captureCancelled"})
        toasts << CaptureMessages::messageToast(QString::fromLatin1(key), language);
    // All four modifiers together with a key that has a long name give a long combination text for
    // the placeholders.
    const HotkeySpec longest{49, hotkeymodifierbits::control | hotkeymodifierbits::option | hotkeymodifierbits::shift
                                     | hotkeymodifierbits::command,
                             QStringLiteral("Space")};
    for (HotkeyAction action : allHotkeyActions()) {
        toasts << CaptureMessages::hotkeyUnavailableToast(action, longest, language);
        for (HotkeyAction other : allHotkeyActions()) {
            // A change result may have no toast, so only those that yield one are added.
            if (auto t = CaptureMessages::hotkeyChangeToast(action, HotkeyChangeResult::conflict(longest, other), language))
                toasts << *t;
        }
    }
    return toasts;
}

// Finds the message by its text, as other labels in the panel may have none. The label belongs to
// the panel and is valid only as long as the panel is.
QLabel* messageLabel(const CaptureToastPanel& panel)
{
    for (QLabel* label : panel.findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            return label;
    }
    return nullptr;
}

// The message is shown whole: not shortened, and its label is as tall as
// its lines need and lies inside the panel.
void expectShownWhole(const ToastMessage& message)
{
    CaptureToastPanel panel(message);
    // The panel is never shown, so the layout has to be run by hand before the geometries mean
    // anything.
    panel.layout()->activate();
    QLabel* label = messageLabel(panel);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(panel.messageText(), message.text);
    EXPECT_EQ(label->text(), message.text);
    EXPECT_EQ(panel.width(), ToastGeometry::panelWidth);
    // The height the wrapped text needs at the label's real width; a smaller label would cut off
    // lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << message.text.toStdString();
    EXPECT_TRUE(panel.rect().contains(label->geometry())) << message.text.toStdString();
    EXPECT_LE(label->width(), ToastGeometry::textWidth);
}

} // namespace

TEST(CaptureToastPanel, TheLongestToastOfEachLanguageIsShownWhole)
{
    for (AppLanguage language : allAppLanguages()) {
        const QList<ToastMessage> toasts = everyToast(language);
        ASSERT_FALSE(toasts.isEmpty());
        // Points into the list of this round, which must stay unchanged while the pointer is in
        // use. Length is counted in characters, and the first of equals is kept.
        const ToastMessage* longest = &toasts.first();
        for (const ToastMessage& t : toasts) {
            if (t.text.size() > longest->text.size())
                longest = &t;
        }
        SCOPED_TRACE(rawValue(language).toStdString());
        expectShownWhole(*longest);
    }
}

TEST(CaptureToastPanel, EveryToastOfEveryLanguageIsShownWhole)
{
    for (AppLanguage language : allAppLanguages()) {
        SCOPED_TRACE(rawValue(language).toStdString());
        // A fatal assertion ends only the helper for that toast, so the loop goes on and the
        // remaining ones are still checked.
        for (const ToastMessage& t : everyToast(language))
            expectShownWhole(t);
    }
}

TEST(CaptureToastPanel, HeightFollowsTheText)
{
    const ToastMessage shortOne{QStringLiteral("Prompt saved."), QStringLiteral("checkmark.circle.fill"),
                                ToastTint::green};
    CaptureToastPanel one(shortOne);
    EXPECT_EQ(one.height(), 56);

    // Several refused combinations named in one message: six lines and more.
    QStringList combos;
    // Twelve combinations make a message far beyond three lines.
    for (int i = 1; i <= 12; ++i)
        combos << QStringLiteral("Ctrl+Alt+Shift+Super+F%1").arg(i);
    const ToastMessage longOne{QStringLiteral("Combinations %1 are taken by another application").arg(combos.join(", ")),
                               QStringLiteral("exclamationmark.triangle.fill"), ToastTint::orange};
    CaptureToastPanel panel(longOne);
    // 82 is the 52 allowed for three lines below plus the fixed 30 around the text, so this panel
    // must have grown past that.
    EXPECT_GT(panel.height(), 82);
    expectShownWhole(longOne);

    // A text of three lines keeps the height it always had.
    const int threeLines = CaptureToastPanel::measureTextHeight(QStringLiteral("a\nb\nc"));
    ASSERT_GT(threeLines, 40);
    ASSERT_LE(threeLines, 52);
    CaptureToastPanel three({QStringLiteral("a\nb\nc"), QStringLiteral("checkmark.circle.fill"), ToastTint::green});
    // The panel adds 30 to the measured text: three lines measuring 48, for example, give a height
    // of 78.
    EXPECT_EQ(three.height(), threeLines + 30);
}
