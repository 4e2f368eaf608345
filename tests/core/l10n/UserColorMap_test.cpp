/*
 * Checks how category and tag colours are kept as JSON string maps in a UserDefaults store, and
 * how setting a colour moves a counter shared by both maps. A name is lower-cased and its hex text
 * normalised on the way in, while save() replaces a whole map and leaves the counter alone.
 * Results are read back through storage() and, where the stored form matters, as raw bytes under
 * the key. The fixture gives each test its own settings file; the last test works on the
 * process-wide store instead, so it compares against earlier values and removes the key it wrote.
 */
#include "core/l10n/CategoryColorManager.h"
#include "core/l10n/ColorVersion.h"
#include "core/l10n/StringMapDefaults.h"
#include "core/l10n/TagColorManager.h"
#include "core/settings/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrum;

namespace {

class UserColorMapTest : public ::testing::Test {
protected:
    // Must stay above defaults: members are built in this order and destroyed in reverse, so the
    // directory exists before the settings file is opened and goes after the store is closed.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};

    // Parses the raw bytes without going through a manager, so a test can see which keys are
    // really written. Undecodable bytes give an empty object.
    QJsonObject storedObject(const QString& key) const
    {
        return QJsonDocument::fromJson(defaults.data(key)).object();
    }
};

TEST_F(UserColorMapTest, EmptyWhenNothingStored)
{
    EXPECT_TRUE(CategoryColorManager::storage(defaults).isEmpty());
    EXPECT_TRUE(TagColorManager::storage(defaults).isEmpty());
    EXPECT_EQ(ColorVersion::value(defaults), 0);
}

TEST_F(UserColorMapTest, SetColorNormalisesAndStoresUnderTheLowerCasedName)
{
    CategoryColorManager::setColor("#FF9500", "Work", defaults);
    EXPECT_EQ(CategoryColorManager::storage(defaults), (StringMap{{"work", "FF9500"}}));
    // Pins the exact bytes as well: the "#" is gone and the key is already lower-case in the
    // stored JSON, not just in what storage() returns.
    EXPECT_EQ(defaults.data("kestrum_category_colors"), QByteArray(R"({"work":"FF9500"})"));

    // Work and WORK share one entry; the newest colour wins.
    CategoryColorManager::setColor(" 34c759\n", "WORK", defaults);
    EXPECT_EQ(CategoryColorManager::storage(defaults), (StringMap{{"work", "34c759"}}));

    // Non-ASCII names lower-case too.
    CategoryColorManager::setColor("007AFF", "Видео", defaults);
    EXPECT_EQ(CategoryColorManager::storage(defaults).value(QStringLiteral("видео")), "007AFF");
}

TEST_F(UserColorMapTest, EmptyHexRemovesTheEntry)
{
    TagColorManager::setColor("FF3B30", "urgent", defaults);
    TagColorManager::setColor("5856D6", "later", defaults);
    TagColorManager::setColor("", "Urgent", defaults);
    // "Urgent" removes "urgent" because removal lower-cases the name in the same way as storing
    // does.
    EXPECT_EQ(TagColorManager::storage(defaults), (StringMap{{"later", "5856D6"}}));
    EXPECT_EQ(storedObject("kestrum_tag_colors").keys(), QStringList{"later"});
}

TEST_F(UserColorMapTest, BlankOrInvalidTextIsStoredAsNormalised)
{
    // Only a truly empty hex string removes an entry. Three blanks normalise to empty text too,
    // but the entry stays, with "" as its value.
    TagColorManager::setColor("   ", "blank", defaults);
    TagColorManager::setColor("#nonsense", "odd", defaults);
    const StringMap map = TagColorManager::storage(defaults);
    // value() also gives an empty string for an absent key, so contains() has to prove first that
    // the entry exists.
    ASSERT_TRUE(map.contains("blank"));
    EXPECT_EQ(map.value("blank"), "");
    EXPECT_EQ(map.value("odd"), "nonsense");
}

TEST_F(UserColorMapTest, TheTwoMapsAreSeparate)
{
    CategoryColorManager::setColor("FF9500", "design", defaults);
    TagColorManager::setColor("00C7BE", "design", defaults);
    EXPECT_EQ(CategoryColorManager::storage(defaults).value("design"), "FF9500");
    EXPECT_EQ(TagColorManager::storage(defaults).value("design"), "00C7BE");
}

TEST_F(UserColorMapTest, EveryChangeBumpsTheCounter)
{
    QSignalSpy spy(&defaults, &UserDefaults::changed);
    CategoryColorManager::setColor("FF9500", "work", defaults);
    EXPECT_EQ(ColorVersion::value(defaults), 1);
    TagColorManager::setColor("", "never-set", defaults); // removing nothing still counts
    EXPECT_EQ(ColorVersion::value(defaults), 2);

    bool sawCounter = false;
    // One change may emit the signal more than once, and the first argument lists the keys
    // concerned, so the counter's key is looked for across all recorded emissions.
    for (const QList<QVariant>& args : spy)
        sawCounter = sawCounter || args.at(0).toStringList().contains("kestrum_color_version");
    EXPECT_TRUE(sawCounter);
}

TEST_F(UserColorMapTest, SaveReplacesTheWholeMapWithoutBumping)
{
    CategoryColorManager::setColor("FF9500", "work", defaults);
    const qint64 before = ColorVersion::value(defaults);
    CategoryColorManager::save({{"home", "34C759"}, {"travel", "5AC8FA"}}, defaults);
    EXPECT_EQ(CategoryColorManager::storage(defaults), (StringMap{{"home", "34C759"}, {"travel", "5AC8FA"}}));
    EXPECT_EQ(ColorVersion::value(defaults), before);
    // Compact JSON: no blanks, no line breaks.
    const QByteArray raw = defaults.data("kestrum_category_colors");
    EXPECT_FALSE(raw.contains(' '));
    EXPECT_FALSE(raw.contains('\n'));
}

TEST_F(UserColorMapTest, UndecodableDataReadsEmptyAndIsReplacedByTheNextSet)
{
    // In order: no JSON at all, an array instead of an object, a number as value, one good entry
    // beside a null, and bytes that are not UTF-8. One bad value discards the whole map, so "work"
    // in the fourth case is not rescued.
    const QList<QByteArray> broken{
        "not json", "[\"work\",\"FF9500\"]", R"({"work":12})", R"({"work":"FF9500","home":null})", "\xff\xfe"};
    for (const QByteArray& bytes : broken) {
        defaults.setValue("kestrum_category_colors", bytes);
        EXPECT_TRUE(CategoryColorManager::storage(defaults).isEmpty()) << bytes.toStdString();
    }
    // The last broken value is still stored here; setting a colour starts from the empty map it
    // reads as.
    CategoryColorManager::setColor("FF2D55", "Love", defaults);
    EXPECT_EQ(CategoryColorManager::storage(defaults), (StringMap{{"love", "FF2D55"}}));
}

TEST_F(UserColorMapTest, ValuesSurviveANewDefaultsInstance)
{
    TagColorManager::setColor("#AF52DE", "Ideas", defaults);
    // Writes pending changes to the file, which the second instance then reads from disk.
    defaults.sync();
    UserDefaults reopened(dir.filePath("Kestrum.conf"));
    EXPECT_EQ(TagColorManager::storage(reopened), (StringMap{{"ideas", "AF52DE"}}));
    EXPECT_EQ(ColorVersion::value(reopened), 1);
}

TEST_F(UserColorMapTest, CounterWrapsToZeroAtTheLargestValue)
{
    ColorVersion::bump(defaults);
    EXPECT_EQ(ColorVersion::value(defaults), 1);

    constexpr qint64 max = std::numeric_limits<qint64>::max();
    // Starts one below the limit, so the next three bumps give max, 0 and 1. Adding 1 to max would
    // be signed overflow, which is undefined in C++.
    defaults.setValue("kestrum_color_version", max - 1);
    ColorVersion::bump(defaults);
    EXPECT_EQ(ColorVersion::value(defaults), max);
    ColorVersion::bump(defaults);
    EXPECT_EQ(ColorVersion::value(defaults), 0);
    ColorVersion::bump(defaults);
    EXPECT_EQ(ColorVersion::value(defaults), 1);
}

TEST_F(UserColorMapTest, SharedOverloadsUseTheStandardDefaults)
{
    UserDefaults& shared = UserDefaults::shared();
    shared.remove("kestrum_tag_colors");
    // The shared counter may already have any value, so the test checks for a step of one and not
    // for a fixed number.
    const qint64 before = ColorVersion::value();
    TagColorManager::setColor("8E8E93", "Shared");
    EXPECT_EQ(StringMapDefaults::read(shared, "kestrum_tag_colors"), (StringMap{{"shared", "8E8E93"}}));
    EXPECT_EQ(TagColorManager::storage(), (StringMap{{"shared", "8E8E93"}}));
    EXPECT_EQ(ColorVersion::value(), before + 1);
    shared.remove("kestrum_tag_colors");
}

} // namespace
