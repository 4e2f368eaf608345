/*
 * These tests pin down the value type that says what the library list is showing: a kind plus an
 * optional name and capture type. Equality compares the kind and both payloads, treats canonically
 * equal Unicode names as the same and keeps case distinct; the hash has to agree with it so that
 * selections work as set keys. The last test checks what the toolbar derives from a selection,
 * namely whether the general filters apply and which section it belongs to.
 */
#include "core/library/LibrarySelection.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// The selection is a template over the capture type, so the tests can supply an enum of their own.
enum class CaptureType { text, textWithScreenshot, screenshot };
using Selection = LibrarySelectionOf<CaptureType>;

// The same word in two Unicode forms: é as one code point (bytes C3 A9) here, and as e plus a
// combining acute (CC 81) below. QString's own == compares code units and would call them
// different.
const QString composed = QString::fromUtf8("R\xC3\xA9sum\xC3\xA9");
const QString decomposed = QString::fromUtf8("Re\xCC\x81sume\xCC\x81");

} // namespace

TEST(LibrarySelection, EqualityTable)
{
    // Rows that share a name but differ in kind, or differ only in the capture type, must be
    // unequal. A tag without a type is not a wildcard: it differs from the same tag with
    // CaptureType::text. Even an empty category and an empty source stay apart.
    const struct {
        Selection a;
        Selection b;
        bool equal;
    } table[] = {
        {Selection::all(), Selection(), true},
        {Selection::all(), Selection::favorites(), false},
        {Selection::favorites(), Selection::favorites(), true},
        {Selection::archive(), Selection::archive(), true},
        {Selection::category("code"), Selection::category("code"), true},
        {Selection::category("Code"), Selection::category("code"), false},
        {Selection::category(composed), Selection::category(decomposed), true},
        {Selection::category("code"), Selection::source("code"), false},
        {Selection::category("code"), Selection::tag("code"), false},
        {Selection::source("Terminal"), Selection::source("Terminal"), true},
        {Selection::source("Terminal"), Selection::source("terminal"), false},
        {Selection::tag("recipes"), Selection::tag("recipes"), true},
        {Selection::tag("recipes"), Selection::tag("recipes", CaptureType::text), false},
        {Selection::tag("recipes", CaptureType::text), Selection::tag("recipes", CaptureType::text), true},
        {Selection::tag("recipes", CaptureType::text), Selection::tag("recipes", CaptureType::textWithScreenshot), false},
        {Selection::tag(composed, CaptureType::text), Selection::tag(decomposed, CaptureType::text), true},
        {Selection::captureType(CaptureType::text), Selection::captureType(CaptureType::text), true},
        {Selection::captureType(CaptureType::text), Selection::captureType(CaptureType::screenshot), false},
        {Selection::captureType(CaptureType::text), Selection::tag("", CaptureType::text), false},
        {Selection::category(""), Selection::source(""), false},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.a == row.b, row.equal) << row.a.name().toStdString() << " / " << row.b.name().toStdString();
        // Checked in both directions, and != against ==, so that a one-sided comparison in any row
        // shows up.
        EXPECT_EQ(row.b == row.a, row.equal);
        EXPECT_EQ(row.a != row.b, !row.equal);
        if (row.equal) {
            // Equal selections must hash alike under the same seed, or a set would look in the
            // wrong bucket. Unequal ones are not compared, since collisions are allowed.
            EXPECT_EQ(qHash(row.a, 7), qHash(row.b, 7)) << row.a.name().toStdString();
        }
    }
}

TEST(LibrarySelection, WorksAsAHashKey)
{
    QSet<Selection> set{Selection::all(), Selection::tag("recipes"), Selection::tag("recipes", CaptureType::text),
                        Selection::category(composed)};
    // The two "recipes" entries count separately because one carries a type and the other does
    // not.
    EXPECT_EQ(set.size(), 4);
    // Stored in the composed form and looked up in the decomposed one, which needs hash and
    // equality to treat both alike.
    EXPECT_TRUE(set.contains(Selection::category(decomposed)));
    EXPECT_TRUE(set.contains(Selection::tag("recipes")));
    EXPECT_FALSE(set.contains(Selection::tag("recipes", CaptureType::screenshot)));
    // A default-constructed selection equals all(), which is already in the set, so the size stays
    // at 4.
    set.insert(Selection());
    EXPECT_EQ(set.size(), 4);
}

TEST(LibrarySelection, PayloadsAreKept)
{
    const Selection tag = Selection::tag("travel", CaptureType::screenshot);
    EXPECT_EQ(tag.kind(), Selection::Kind::tag);
    EXPECT_EQ(tag.name(), "travel");
    EXPECT_EQ(tag.type(), CaptureType::screenshot);
    // Leaving out the type gives an empty optional, not the first enum value.
    EXPECT_FALSE(Selection::tag("travel").type().has_value());
    EXPECT_EQ(Selection::captureType(CaptureType::textWithScreenshot).type(), CaptureType::textWithScreenshot);
    EXPECT_EQ(Selection::source("Mail").kind(), Selection::Kind::source);
}

TEST(LibrarySelection, DerivedToolbarRules)
{
    // The capture type matters only when it is the selection itself: captureType(screenshot) turns
    // the filters off and moves to the screenshot section, while a tag narrowed to screenshots
    // stays in the prompts section. Tags have no filters although they share that section with
    // selections that do, so the section alone does not tell whether filters apply.
    const struct {
        Selection selection;
        bool supportsFilters;
        LibraryToolbarSection section;
    } table[] = {
        {Selection::all(), true, LibraryToolbarSection::prompts},
        {Selection::favorites(), true, LibraryToolbarSection::prompts},
        {Selection::archive(), true, LibraryToolbarSection::prompts},
        {Selection::captureType(CaptureType::text), true, LibraryToolbarSection::prompts},
        {Selection::captureType(CaptureType::textWithScreenshot), true, LibraryToolbarSection::prompts},
        {Selection::captureType(CaptureType::screenshot), false, LibraryToolbarSection::screenshot},
        {Selection::category("code"), false, LibraryToolbarSection::category},
        {Selection::source("Mail"), false, LibraryToolbarSection::source},
        {Selection::tag("x"), false, LibraryToolbarSection::prompts},
        {Selection::tag("x", CaptureType::screenshot), false, LibraryToolbarSection::prompts},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.selection.supportsFilters(), row.supportsFilters) << int(row.selection.kind());
        EXPECT_EQ(row.selection.toolbarSection(), row.section) << int(row.selection.kind());
    }
}
