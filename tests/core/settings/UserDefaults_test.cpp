#include "core/settings/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kestrum::UserDefaults;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("Kestrum/Kestrum.conf"); }
};

} // namespace

TEST_F(UserDefaultsTest, ValuesSurviveANewInstance)
{
    {
        UserDefaults d(path());
        d.setValue("appLanguage", "de");
        d.setValue("hotkey.copyPrompt", QByteArray(R"({"keyCode":8})"));
        d.setValue("kestrum_color_version", qint64(42));
    }
    UserDefaults again(path());
    EXPECT_EQ(again.string("appLanguage"), "de");
    EXPECT_EQ(again.data("hotkey.copyPrompt"), QByteArray(R"({"keyCode":8})"));
    EXPECT_EQ(again.integer("kestrum_color_version"), 42);
}

TEST_F(UserDefaultsTest, AbsentKeysGiveTheDefault)
{
    UserDefaults d(path());
    EXPECT_FALSE(d.contains("appLanguage"));
    EXPECT_EQ(d.string("appLanguage", "en"), "en");
    EXPECT_TRUE(d.boolean("sidebarTagsExpanded", true));
    EXPECT_EQ(d.integer("missing", 7), 7);
    EXPECT_TRUE(d.data("kestrum_tag_colors").isEmpty());
}

TEST_F(UserDefaultsTest, ChangedNamesExactlyTheKeysThatChanged)
{
    UserDefaults d(path());
    d.setValue("a", 1);
    QSignalSpy spy(&d, &UserDefaults::changed);

    d.setValue("a", 1); // same value: nothing to announce
    EXPECT_EQ(spy.count(), 0);

    d.setValues({{"a", 1}, {"b", 2}, {"c", 3}});
    ASSERT_EQ(spy.count(), 1);
    QStringList keys = spy.takeFirst().at(0).toStringList();
    keys.sort();
    EXPECT_EQ(keys, QStringList({"b", "c"}));

    d.remove("b");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toStringList(), QStringList({"b"}));

    d.remove("b"); // already gone
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(UserDefaultsTest, SharedInstanceLivesUnderXdgConfigHome)
{
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Kestrum/Kestrum.conf";
    EXPECT_EQ(UserDefaults::defaultFilePath(), expected);
    EXPECT_EQ(UserDefaults::shared().filePath(), expected);
}
