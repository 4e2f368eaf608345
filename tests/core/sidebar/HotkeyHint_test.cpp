/*
 * Checks how a hint string is cut into an ordered list of plain text and key cap segments. Two
 * spellings are covered: modifier glyphs run together with their keys, and modifier names joined
 * by a plus sign. Each table row gives a hint and the full list expected from it, so order,
 * spacing and missing segments all count.
 */
#include "core/sidebar/HotkeyHint.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

HintSegment t(const QString& s)
{
    return HintSegment::plain(s);
}
HintSegment k(const QStringList& keys)
{
    return HintSegment::combination(keys);
}

} // namespace

TEST(HotkeyHint, CutsHintsIntoTextAndKeyCaps)
{
    // In glyph form a run goes on to the next space or to a modifier that follows a key: "⌘C⌥S"
    // gives two combinations, while "⌥⇧S" stays one.
    const struct {
        QString hint;
        QList<HintSegment> segments;
    } table[] = {
        // Glyph form: every character one cap.
        {"Press ⌥C to copy.", {t("Press "), k({"⌥", "C"}), t(" to copy.")}},
        {"⌥⇧S", {k({"⌥", "⇧", "S"})}},
        {"⌘C⌥S", {k({"⌘", "C"}), k({"⌥", "S"})}},
        {"⌥Space", {k({"⌥", "S", "p", "a", "c", "e"})}},
        {"⌘F1", {k({"⌘", "F", "1"})}},
        {"⌘ ", {k({"⌘"}), t(" ")}},
        {"Use C to copy", {t("Use C to copy")}},
        {"↩ to open", {t("↩ to open")}},
        {"", {}},
        // The names hot keys are shown with here: one cap per name and key.
        {"Press Alt+C to copy.", {t("Press "), k({"Alt", "C"}), t(" to copy.")}},
        {"Alt+Shift+S", {k({"Alt", "Shift", "S"})}},
        {"Ctrl+Alt+Space or Super+F5", {k({"Ctrl", "Alt", "Space"}), t(" or "), k({"Super", "F5"})}},
        {"Alt+⎋ hides", {k({"Alt", "⎋"}), t(" hides")}},
        {"через Alt+Shift+S.", {t("через "), k({"Alt", "Shift", "S"}), t(".")}},
        // A name inside a word, or without its "+", is text.
        {"Default+x and Alt alone", {t("Default+x and Alt alone")}},
        {"(Alt+C)", {t("("), k({"Alt", "C"}), t(")")}},
    };
    for (const auto& row : table)
        EXPECT_EQ(HotkeyHint::parse(row.hint), row.segments) << row.hint.toStdString();
}

TEST(HotkeyHint, AHintEndingWithACombinationHasNoEmptyTextAfterIt)
{
    const QList<HintSegment> segments = HotkeyHint::parse("Copy with Alt+C");
    // Fatal on purpose, since last() must not be called on an empty list.
    ASSERT_FALSE(segments.isEmpty());
    EXPECT_EQ(segments.last(), k({"Alt", "C"}));
}
