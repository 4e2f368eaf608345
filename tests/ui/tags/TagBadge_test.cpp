/*
 * Drives a tag badge and the popups it opens with synthetic clicks, keys and hover events, and
 * checks the colours it shows and the signals it emits. The tests share one fixture whose settings
 * live in a temporary directory, so a colour stored by one test never reaches another. A colour
 * chosen in the picker is only signalled: a test that wants it kept stores it through
 * TagColorManager before reopening. Popups are watched through QPointers, since they are deleted
 * some time after closing, and the tests wait for that before opening the next one.
 */
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/TagColorManager.h"
#include "core/settings/UserDefaults.h"
#include "ui/tags/ColorSwatch.h"
#include "ui/tags/HueStrip.h"
#include "ui/tags/SaturationBrightnessField.h"
#include "ui/tags/TagBadge.h"
#include "ui/tags/TagBadgeColorPicker.h"
#include "ui/tags/TagRenamePopover.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

class TagBadgeTest : public ::testing::Test {
protected:
    // Each call replaces the badge held by the fixture, so a reference from an earlier call
    // dangles afterwards. An empty loadedColor stands for a record without a colour of its own.
    TagBadge& makeBadge(const QString& display, const QString& loadedColor = QString())
    {
        TagEntry entry;
        entry.display = display;
        entry.count = 1;
        entry.colorHex = loadedColor;
        entry.recordIds.append(QUuid::createUuid());
        badge = std::make_unique<TagBadge>(entry, AppLanguage::en, defaults);
        badge->show();
        return *badge;
    }

    // The order of these members matters: the settings path is built from the directory, and
    // destruction runs backwards, so the badge goes before the settings it was given and the
    // settings before their directory.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    std::unique_ptr<TagBadge> badge;
};

// Returns every marked swatch rather than the first, so comparing with a one-entry list also
// proves that no other swatch is marked.
QStringList markedSwatches(const TagBadgeColorPicker& picker)
{
    QStringList out;
    for (ColorSwatch* s : picker.swatches()) {
        if (s->isMarked())
            out.append(s->hex());
    }
    return out;
}

// Delivers a press without a release, synchronously, so a signal counted right after it must have
// been emitted on the press itself.
void press(QWidget* widget, const QPointF& at)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(TagBadgeTest, ColourComesFromTheMapThenTheRecordThenTheAccent)
{
    EXPECT_EQ(makeBadge("plain").tagColor(), KestrumTheme::accent());
    EXPECT_EQ(makeBadge("loaded", "00FF00").tagColor(), QColor(0, 255, 0));
    // Text that is not a colour counts as no colour.
    EXPECT_EQ(makeBadge("junk", "nonsense").tagColor(), KestrumTheme::accent());
    TagColorManager::setColor("FF0000", "Mapped", defaults);
    EXPECT_EQ(makeBadge("Mapped", "00FF00").tagColor(), QColor(255, 0, 0));
    // An unreadable map entry still hides the record: the badge falls to the accent, not to the
    // record's green.
    TagColorManager::setColor("zz", "Broken", defaults);
    EXPECT_EQ(makeBadge("Broken", "00FF00").tagColor(), KestrumTheme::accent());
}

TEST_F(TagBadgeTest, ContextMenuInOrder)
{
    TagBadge& b = makeBadge("design");
    // Built without a parent, so the test has to own the menu.
    std::unique_ptr<QMenu> menu(b.buildContextMenu(nullptr));
    QStringList texts;
    for (QAction* a : menu->actions())
        texts.append(a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(texts, (QStringList{"Open", "Rename", "Change tag color", "-", "Delete tag"}));

    QSignalSpy selected(&b, &TagBadge::selected);
    QSignalSpy deleted(&b, &TagBadge::deleteRequested);
    // The separator takes index 3, which puts the delete action at 4.
    menu->actions().at(0)->trigger();
    menu->actions().at(4)->trigger();
    EXPECT_EQ(selected.size(), 1);
    EXPECT_EQ(deleted.size(), 1);
}

TEST_F(TagBadgeTest, HoverTintsTheBadge)
{
    TagBadge& b = makeBadge("hover", "FF0000");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    const QPoint probe(b.width() - 3, b.height() / 2);
    // The offscreen pointer may start inside the badge: leave first.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&b, &leave);
    EXPECT_FALSE(b.isHovered());
    // The tag is pure red, which has no green in it: the more of it is blended in, the lower the
    // green channel gets, so green is the channel compared below.
    const QColor before = b.grab().toImage().pixelColor(probe);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&b, &enter);
    EXPECT_TRUE(b.isHovered());
    const QColor hovered = b.grab().toImage().pixelColor(probe);
    // A stronger red wash over the same background.
    EXPECT_LT(hovered.green(), before.green());
    QCoreApplication::sendEvent(&b, &leave);
    EXPECT_FALSE(b.isHovered());
    EXPECT_EQ(b.grab().toImage().pixelColor(probe), before);
}

TEST_F(TagBadgeTest, RenamePopover)
{
    TagBadge& b = makeBadge("Design");
    QSignalSpy renamed(&b, &TagBadge::renameRequested);

    b.openRenamePopover();
    QPointer<TagRenamePopover> popover = b.renamePopover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->field()->text(), "Design");
    EXPECT_FALSE(popover->renameButton()->isEnabled());
    // Return with the name unchanged closes without renaming.
    QTest::keyClick(popover->field(), Qt::Key_Return);
    // Deletion needs the event loop, so wait for the pointer to clear; only then is it certain
    // that a late rename signal would have been counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }));
    EXPECT_EQ(renamed.size(), 0);

    b.openRenamePopover();
    popover = b.renamePopover();
    popover->field()->setText("   ");
    EXPECT_FALSE(popover->renameButton()->isEnabled());
    // The spaces are trimmed before the name is compared and sent, and the comparison minds case:
    // "design" differs from "Design", so the button is enabled.
    popover->field()->setText("  design  ");
    EXPECT_TRUE(popover->renameButton()->isEnabled());
    QTest::mouseClick(popover->renameButton(), Qt::LeftButton);
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_EQ(renamed[0][0].toString(), "design");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }));
}

TEST_F(TagBadgeTest, ColourPickerSwatchesAndReset)
{
    TagBadge& b = makeBadge("plain");
    QSignalSpy chosen(&b, &TagBadge::colorChosen);

    b.openColorPicker();
    QPointer<TagBadgeColorPicker> picker = b.colorPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->swatches().size(), 18);
    // The badge shows the accent here, but the tag has no colour of its own, so nothing is marked
    // and there is nothing to reset.
    EXPECT_TRUE(markedSwatches(*picker).isEmpty());
    EXPECT_EQ(picker->resetButton(), nullptr);

    QTest::mouseClick(picker->swatches().at(0), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), "007AFF");
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.isNull(); }));

    // The window stores the colour; reopened, the swatch is marked.
    TagColorManager::setColor("007AFF", "plain", defaults);
    b.openColorPicker();
    picker = b.colorPicker();
    EXPECT_EQ(markedSwatches(*picker), QStringList{"007AFF"});
    // The reset button exists now that a colour is stored; its click arrives through the same
    // signal as a swatch, hence the count of two.
    ASSERT_NE(picker->resetButton(), nullptr);
    QTest::mouseClick(picker->resetButton(), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[1][0].toString(), "");
}

TEST_F(TagBadgeTest, LowerCaseStoredColourMarksItsSwatch)
{
    // Stored in lower case but matched regardless of it; the list below holds the swatch's own
    // upper-case spelling.
    TagColorManager::setColor("ff3b30", "warm", defaults);
    TagBadge& b = makeBadge("warm");
    b.openColorPicker();
    EXPECT_EQ(markedSwatches(*b.colorPicker()), QStringList{"FF3B30"});
}

TEST_F(TagBadgeTest, StripAndFieldReportTheColourUnderThePointer)
{
    TagBadge& b = makeBadge("paint", "FF0000");
    QSignalSpy chosen(&b, &TagBadge::colorChosen);

    b.openColorPicker();
    QPointer<TagBadgeColorPicker> picker = b.colorPicker();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    SaturationBrightnessField* field = picker->field();
    // The top-left corner (QTest takes a null point for the centre).
    press(field, QPointF(0, 0));
    ASSERT_EQ(chosen.size(), 1);
    // That corner is zero saturation at full brightness, which is white whatever the hue.
    EXPECT_EQ(chosen[0][0].toString(), "FFFFFF");
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.isNull(); }));

    // The white was signalled but not stored, so the new picker starts from FF0000 again and not
    // from a colour without saturation.
    b.openColorPicker();
    picker = b.colorPicker();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    HueStrip* strip = picker->hueStrip();
    // The picker starts from the tag's colour: red at full strength; a third
    // of the way along the strip is green.
    press(strip, QPointF(strip->width() / 3.0, 8));
    ASSERT_EQ(chosen.size(), 2);
    // A third of the 360 degree hue circle is 120, pure green, with red's full saturation and
    // brightness kept.
    EXPECT_EQ(chosen[1][0].toString(), "00FF00");
}
