/*
 * Checks the hint line that draws key combinations as caps. The first test feeds a view a fixed
 * text and looks at its parsed caps, its wrapping and its pixels. The second records a new hotkey
 * through the manager and waits for the library window's hint to show it, with the display
 * provider carrying the text from one to the other.
 */
#include "support/LibraryStore.h"

#include "core/hotkeys/HotkeyAction.h"
#include "core/hotkeys/HotkeyManager.h"
#include "core/hotkeys/HotkeySpec.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"
#include "ui/librarywindow/HotkeyHintView.h"
#include "ui/librarywindow/LibraryContentView.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

TEST(HotkeyHintView, DrawsCombinationsAsCapsAndWrapsLongHints)
{
    HotkeyHintView view(textStyleFont(TextStyle::caption));
    view.setHint("Select text and press Alt+Shift+S, then Ctrl+C <b>bold</b>");
    EXPECT_EQ(view.caps(), (QStringList{"Alt", "Shift", "S", "Ctrl", "C"}));
    // Markup is text like any other.
    EXPECT_EQ(view.segments().last(), HintSegment::plain(" <b>bold</b>"));
    // At 120 pixels the text needs more lines than at 1000, so the height must grow as the width
    // shrinks.
    EXPECT_GT(view.heightForWidth(120), view.heightForWidth(1000));
    view.resize(400, view.heightForWidth(400));
    const QImage image = view.grab().toImage();
    // Something dark (the text and caps) was drawn.
    int dark = 0;
    // Lightness runs from 0 to 255, and a comparison adds 1 or 0, so this counts pixels darker
    // than 100.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += image.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(dark, 50);
}

TEST(HotkeyHintView, TheWindowsHintsFollowARecordedHotKeyAtOnce)
{
    LibraryStore store;
    store.fillKnownLibrary();
    HotkeyManager hotkeys(*store.defaults, nullptr);
    // The provider is global and holds the local manager by reference, so it has to be cleared
    // before this test returns.
    L10n::setHotkeyDisplayProvider([&hotkeys] {
        return L10n::HotkeyDisplayStrings{hotkeys.copyPrompt().displayText(), hotkeys.copyTextPhoto().displayText(),
                                          hotkeys.screenCapture().displayText()};
    });
    {
        LibraryWindowModel model(store.dependencies());
        LibraryContentView view(model, *store.defaults);
        view.resize(1050, 720);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const QStringList before = view.hintLine()->caps();
        ASSERT_FALSE(before.isEmpty());
        // The default combination has no Ctrl, which makes its later appearance proof of the
        // change.
        EXPECT_FALSE(before.contains("Ctrl"));

        HotkeySpec spec = defaultSpec(HotkeyAction::copyPrompt);
        spec.modifiers = hotkeymodifierbits::control | hotkeymodifierbits::shift;
        ASSERT_EQ(hotkeys.setHotkey(spec, HotkeyAction::copyPrompt).kind, HotkeyChangeResult::Kind::saved);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.hintLine()->caps().contains("Ctrl"); }, 5000));
        EXPECT_EQ(view.hintLine()->caps().mid(0, 3), (QStringList{"Ctrl", "Shift", keyDisplayName(spec.keySymbol)}));
    }
    // Runs after the inner block has destroyed the view and model, and before the manager goes.
    L10n::setHotkeyDisplayProvider({});
}
