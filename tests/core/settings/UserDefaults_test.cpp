/*
 * Exercises a persistent key-value store on files in temporary folders, and checks where the
 * shared instance lives. Calls change the values in memory, and the file follows behind them. The
 * tests therefore reach the file by ending the instance, by calling sync() or by opening a second
 * instance on the same path.
 */
#include "core/settings/UserDefaults.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using kestrum::UserDefaults;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The Kestrum folder does not exist at first, so the store has to create it before values can
    // persist.
    QString path() const { return dir.filePath("Kestrum/Kestrum.conf"); }
};

} // namespace

TEST_F(UserDefaultsTest, ValuesSurviveANewInstance)
{
    {
        // The block ends this instance before the file is opened again, so its destructor has to
        // finish the pending writes.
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
    // A default other than zero shows that the given value is returned and not just an empty
    // integer.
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

    // A batch sends one signal for all its keys. "a" already holds 1, so only "b" and "c" are
    // named.
    d.setValues({{"a", 1}, {"b", 2}, {"c", 3}});
    ASSERT_EQ(spy.count(), 1);
    QStringList keys = spy.takeFirst().at(0).toStringList();
    // Sorted because the order of the names within a signal is not part of what is tested.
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
    // Relies on XDG_CONFIG_HOME being set for the test run, since the expected path is built
    // straight from it.
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Kestrum/Kestrum.conf";
    EXPECT_EQ(UserDefaults::defaultFilePath(), expected);
    EXPECT_EQ(UserDefaults::shared().filePath(), expected);
}

namespace {

// The file as written, read by a separate process's eyes: its text.
QString fileText(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty text, which fails the cases that expect lines.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The file is written behind the calls: after sync() it holds exactly what
// the calls left, in the order they were made, whatever came between.
TEST_F(UserDefaultsTest, SyncLeavesTheFileAsTheCallsLeftIt)
{
    struct Case {
        const char* name;
        std::function<void(UserDefaults&)> calls;
        QStringList present; // "key=value" lines
        QStringList absent;  // keys
    };
    const std::vector<Case> cases = {
        {"last write wins",
         [](UserDefaults& d) {
             for (int i = 0; i <= 200; ++i)
                 d.setValue("n", i);
         },
         {"n=200"}, {}},
        {"removed after set",
         [](UserDefaults& d) {
             d.setValue("a", "x");
             d.setValue("b", "y");
             d.remove("a");
         },
         {"b=y"}, {"a"}},
        {"set again after remove",
         [](UserDefaults& d) {
             d.setValue("a", "x");
             d.remove("a");
             d.setValue("a", "z");
         },
         {"a=z"}, {}},
        {"clear then set",
         [](UserDefaults& d) {
             d.setValues({{"a", "1"}, {"b", "2"}});
             d.clear();
             d.setValue("c", "3");
         },
         {"c=3"}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps keys of one case from showing up in the next.
        QTemporaryDir own;
        const QString file = own.filePath("Kestrum.conf");
        UserDefaults d(file);
        c.calls(d);
        d.sync();
        const QString text = fileText(file);
        for (const QString& line : c.present)
            EXPECT_TRUE(text.contains(line)) << text.toStdString();
        // The multiline option lets "^" match at each line start, so "a" is not found at the end
        // of a longer key.
        for (const QString& key : c.absent)
            EXPECT_FALSE(text.contains(QRegularExpression("^" + key + "=", QRegularExpression::MultilineOption)))
                << text.toStdString();
        // Reads come from memory and agree with the file.
        UserDefaults again(file);
        for (const QString& line : c.present) {
            // The part before the first "=" is the key: "n=200" gives "n".
            const QString key = line.section('=', 0, 0);
            EXPECT_EQ(again.string(key), d.string(key));
        }
    }
}

// Writes from several threads at once all reach the file.
TEST_F(UserDefaultsTest, WritesFromSeveralThreadsAllReachTheFile)
{
    {
        UserDefaults d(path());
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because the loop goes on changing it while the threads run.
            // The store is shared by reference, so it must outlive them, which the joins below
            // ensure.
            threads.emplace_back([&d, t] {
                for (int i = 0; i < 50; ++i)
                    d.setValue(QStringLiteral("t%1_%2").arg(t).arg(i), i);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    UserDefaults again(path());
    for (int t = 0; t < 4; ++t) {
        // The default -1 is never written, so a lost key fails even where the expected value is 0.
        // In all, 4 times 50 values must be there.
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(again.integer(QStringLiteral("t%1_%2").arg(t).arg(i), -1), i);
    }
}

// A second holder of the file made while the first still lives reads what
// the first wrote, even though the file is written behind the calls.
TEST_F(UserDefaultsTest, ASecondHolderOfTheFileSeesTheFirstsWrites)
{
    UserDefaults first(path());
    for (int i = 0; i < 100; ++i)
        first.setValue(QStringLiteral("k%1").arg(i), i);
    first.remove("k0");
    // No sync() comes before this and the first instance is still alive, so opening the second one
    // must not miss writes that are still pending.
    UserDefaults second(path());
    EXPECT_FALSE(second.contains("k0"));
    for (int i = 1; i < 100; ++i)
        ASSERT_EQ(second.integer(QStringLiteral("k%1").arg(i), -1), i);
}
