/*
 * Checks the rules for window order: which windows are raised and in which sequence, which are
 * eligible at all, and which one becomes the key window on the library command. Windows are plain
 * candidates with an id and a serial number, where the higher serial counts as newer.
 */
#include "core/shell/WindowOrderingRules.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

OrderingCandidate window(quintptr id, quint64 number, bool visible = true)
{
    OrderingCandidate c;
    c.id = id;
    c.number = number;
    c.visible = visible;
    return c;
}

} // namespace

TEST(WindowOrderingRules, RaisesVisibleWindowsByAscendingSerialKeepingTheOrderOfEquals)
{
    // Window 3 is hidden and drops out in spite of the highest serial. The rest go by serial 1, 2,
    // 2, 5, with window 2 before 4 as in the input; the last one raised ends on top.
    const QList<OrderingCandidate> windows{window(1, 5), window(2, 2), window(3, 9, false), window(4, 2),
        window(5, 1)};
    EXPECT_EQ(WindowOrderingRules::raiseOrder(windows), (QList<quintptr>{5, 2, 4, 1}));
}

TEST(WindowOrderingRules, EligibilityNeedsEveryCondition)
{
    EXPECT_TRUE(WindowOrderingRules::isEligible(window(1, 1)));
    // Each candidate breaks exactly one condition; a serial of 0 stands for a window that was
    // never shown.
    auto hidden = window(1, 1, false);
    auto neverShown = window(1, 0);
    auto toast = window(1, 3);
    toast.takesFocus = false;
    auto transparent = window(1, 3);
    transparent.opacity = 0.01;
    auto offScreen = window(1, 3);
    offScreen.onScreen = false;
    for (const auto& c : {hidden, neverShown, toast, transparent, offScreen})
        EXPECT_FALSE(WindowOrderingRules::isEligible(c));
}

struct KeyChoiceCase {
    const char* name;
    std::optional<OrderingCandidate> lastUsed;
    std::optional<quintptr> library;
    QList<OrderingCandidate> windows;
    std::optional<quintptr> expected;
};

TEST(WindowOrderingRules, LibraryCommandChoosesTheKeyWindow)
{
    const quintptr lib = 10, editor = 20, stats = 30, toast = 40;
    // Serial 9 would make the toast the newest window, so only takesFocus keeps it from being
    // chosen.
    OrderingCandidate toastWindow = window(toast, 9);
    toastWindow.takesFocus = false;

    // The last used window wins if it is still visible and is not the library; otherwise the
    // newest other eligible window, and the library only when none is left.
    const QList<KeyChoiceCase> cases{
        {"only the library", std::nullopt, lib, {window(lib, 1)}, lib},
        {"last used editor still open", window(editor, 2), lib,
            {window(lib, 1), window(editor, 2), window(stats, 3)}, editor},
        {"last used is the library: newest other window", window(lib, 1), lib,
            {window(lib, 1), window(editor, 2), window(stats, 3)}, stats},
        {"last used hidden: newest other visible", window(editor, 2, false), lib,
            {window(lib, 1), window(editor, 2, false), window(stats, 3)}, stats},
        {"toast is never chosen", std::nullopt, lib, {window(lib, 1), toastWindow}, lib},
        {"equal serials: first in the list", std::nullopt, lib,
            {window(lib, 1), window(editor, 4), window(stats, 4)}, editor},
        {"no library and no other window", std::nullopt, std::nullopt, {}, std::nullopt},
        {"no library, one other window", std::nullopt, std::nullopt, {window(stats, 3)}, stats},
    };
    for (const KeyChoiceCase& c : cases) {
        EXPECT_EQ(WindowOrderingRules::libraryCommandKeyWindow(c.lastUsed, c.library, c.windows), c.expected)
            << c.name;
    }
}
