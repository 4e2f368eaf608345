/*
 * Checks the desktop entry that starts the program at login, from the text written to the status
 * read back, and the model that puts a switch on top of it. Most tests work on a file in a
 * temporary folder, so the real autostart folder stays untouched. The program path goes through
 * two layers of quoting, which a small reader here undoes to compare the result with the path put
 * in. The model tests make the folder unwritable and expect the switch to show what is on disk,
 * not what was asked for.
 */
#include "core/settings/AutostartEntry.h"
#include "core/settings/LaunchAtLoginModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kestrum;

namespace {

// The Exec value read back as the desktop reads it: string escapes first,
// then one quoted argument with its backslash escapes, and "%%" as "%".
QString execArgument(const QByteArray& contents)
{
    // The last Exec line wins, so a second one that came in through a line break in the path would
    // be the one compared.
    QString exec;
    for (const QByteArray& line : contents.split('\n')) {
        if (line.startsWith("Exec="))
            exec = QString::fromUtf8(line.mid(5));
    }
    QString unescaped;
    // First layer: a pair of backslashes becomes one, and other characters pass through. Four
    // backslashes in the file leave two here, and the second loop turns those into one.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size() && exec[i + 1] == QLatin1Char('\\')) {
            unescaped += QLatin1Char('\\');
            ++i;
        } else {
            unescaped += exec[i];
        }
    }
    // The markers in angle brackets equal none of the paths tested, so a malformed value fails the
    // comparison and the marker names the reason.
    if (!unescaped.startsWith(QLatin1Char('"')) || !unescaped.endsWith(QLatin1Char('"')))
        return QStringLiteral("<not quoted>");
    QString argument;
    // The bounds skip the outer quotes. Since i stops before the closing quote, looking at i + 1
    // stays inside the string.
    for (qsizetype i = 1; i < unescaped.size() - 1; ++i) {
        const QChar c = unescaped[i];
        if (c == QLatin1Char('\\')) {
            // The character after a backslash is taken as it is, so an escaped quote never reaches
            // the check for a bare one below.
            argument += unescaped[++i];
        } else if (c == QLatin1Char('"')) {
            return QStringLiteral("<unescaped quote>");
        } else if (c == QLatin1Char('%')) {
            // A single "%" starts a field code, which the desktop would replace. A path with "%u"
            // must therefore be stored as "%%u", which reads back here as "%u".
            if (unescaped[i + 1] != QLatin1Char('%'))
                return QStringLiteral("<field code>");
            argument += c;
            ++i;
        } else {
            argument += c;
        }
    }
    return argument;
}

class AutostartTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("autostart/kestrum.desktop")); }
    // Must stay declared after dir: members are initialised in order of declaration, and file()
    // reads dir. The autostart folder does not exist at this point, so enable() has to create it.
    AutostartEntry entry{file(), QStringLiteral("/opt/Kestrum/bin/kestrum")};

    // Puts arbitrary bytes where the entry belongs. The folder is made first because QFile does
    // not create missing parents. A failed ASSERT leaves this helper only, not the test that
    // called it.
    void write(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file()).absolutePath());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An unreadable or absent file gives empty bytes, the same as an empty file.
    QByteArray read() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(AutostartTest, EnableWritesAnEntryThatDisableRemoves)
{
    EXPECT_FALSE(entry.isEnabled());
    QString error;
    ASSERT_TRUE(entry.enable(&error)) << error.toStdString();
    EXPECT_TRUE(entry.isEnabled());
    const QByteArray text = read();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_EQ(execArgument(text), QStringLiteral("/opt/Kestrum/bin/kestrum"));
    // Masking with the two write bits must leave nothing: the group and others may read the entry
    // but not change it.
    EXPECT_EQ(QFileInfo(file()).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    EXPECT_TRUE(QFileInfo(file()).permissions() & QFile::ReadOther);

    ASSERT_TRUE(entry.disable(&error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_FALSE(entry.isEnabled());
    // Disabling what is not there is no failure.
    EXPECT_TRUE(entry.disable(&error));
}

TEST_F(AutostartTest, TheProgramPathIsQuotedSoNothingElseRuns)
{
    // Spaces, quotes, shell characters, backslashes, percent signs and non-ASCII letters each need
    // to survive the trip through both layers of quoting.
    const QStringList paths = {
        QStringLiteral("/home/a b/kestrum"),
        QStringLiteral("/tmp/x\"; rm -rf ~; \"/kestrum"),
        QStringLiteral("/tmp/$HOME/`id`/kestrum"),
        QStringLiteral("/tmp/back\\slash/kestrum"),
        QStringLiteral("/tmp/100%u/%f/kestrum"),
        QStringLiteral("/tmp/ünïcødé/kestrum"),
    };
    for (const QString& path : paths) {
        const QByteArray text = AutostartEntry::contents(path);
        EXPECT_EQ(execArgument(text), path) << text.toStdString();
        // As many lines as the entry for the plain path "/k" means that the path has added none of
        // its own.
        EXPECT_EQ(text.count('\n'), AutostartEntry::contents(QStringLiteral("/k")).count('\n'));
    }
    // One backslash in the path becomes four in the file: doubled for the quoted argument, then
    // doubled again for the string value. The literal here shows eight because C++ escapes each of
    // them once more.
    EXPECT_EQ(AutostartEntry::quotedExecArgument(QStringLiteral("/a\\b")), QStringLiteral("\"/a\\\\\\\\b\""));
}

TEST_F(AutostartTest, APathWithALineBreakOrARelativePathIsRefused)
{
    // A line break would end the Exec line and start a second one, "Exec=evil". The relative and
    // the empty path name no fixed program.
    for (const QString& bad : {QStringLiteral("/tmp/a\nExec=evil"), QStringLiteral("kestrum"), QString()}) {
        AutostartEntry e(file(), bad);
        QString error;
        EXPECT_FALSE(e.enable(&error));
        EXPECT_FALSE(error.isEmpty());
        // The refusal has to come before any writing, so no file is left behind.
        EXPECT_FALSE(QFile::exists(file()));
    }
}

TEST_F(AutostartTest, StatusIsReadFromWhateverFileIsThere)
{
    struct Case {
        QByteArray contents;
        bool enabled;
    };
    // Enabled means that a [Desktop Entry] group exists and does not itself hold Hidden=true or
    // X-GNOME-Autostart-enabled=false. Which program Exec names does not matter, and Hidden=true
    // in a later group does not count. The garbage case passes its length, 11, because its first
    // byte is zero and would end a plain C string.
    const QList<Case> cases = {
        {"[Desktop Entry]\nType=Application\nExec=other-program\n", true},
        {"# someone else's\n[Desktop Entry]\nHidden=false\nExec=x\n", true},
        {"[Desktop Entry]\nExec=x\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Other Group]\nHidden=false\n", false},
        {"[Desktop Entry]\nExec=x\n[Desktop Action new]\nHidden=true\n", true},
        {QByteArray("\x00\xff\xfe garbage", 11), false},
        {"", false},
    };
    for (const Case& c : cases) {
        write(c.contents);
        EXPECT_EQ(entry.isEnabled(), c.enabled) << c.contents.toStdString();
    }
}

TEST_F(AutostartTest, EnablingReplacesADamagedOrHiddenFile)
{
    write("[Desktop Entry]\nHidden=true\n");
    ASSERT_FALSE(entry.isEnabled());
    ASSERT_TRUE(entry.enable());
    EXPECT_TRUE(entry.isEnabled());
    // The old text is replaced as a whole. If enabling kept the existing lines, Hidden=true would
    // still switch the entry off.
    EXPECT_FALSE(read().contains("Hidden"));
}

TEST_F(AutostartTest, TheModelShowsTheRealStateWhenTheFolderCannotBeWritten)
{
    // A file in place of the folder stops everyone, root included.
    const QString folder = QFileInfo(file()).absolutePath();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LaunchAtLoginModel model(entry);
    QSignalSpy failed(&model, &LaunchAtLoginModel::changeFailed);
    model.setEnabled(true);
    // After the failure the model reports the state on disk, which is still off, although true was
    // asked for.
    EXPECT_FALSE(model.isEnabled());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    // With the blocking file gone, the same model succeeds, so an earlier failure must not leave
    // it stuck.
    ASSERT_TRUE(QFile::remove(folder));
    model.setEnabled(true);
    EXPECT_TRUE(model.isEnabled());
}

TEST_F(AutostartTest, TheModelShowsTheRealStateWhenTheFolderIsReadOnly)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString folder = QFileInfo(file()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Without the write bit no file can be created in or removed from the folder. The execute bit
    // stays so that its entries can still be looked up.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);

    LaunchAtLoginModel model(entry);
    QSignalSpy changed(&model, &LaunchAtLoginModel::enabledChanged);
    QSignalSpy failed(&model, &LaunchAtLoginModel::changeFailed);
    model.setEnabled(true);
    EXPECT_FALSE(model.isEnabled());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    // The state was off before and after, yet the signal is still sent with false: a switch
    // already moved to on needs it to move back.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_FALSE(changed.first().first().toBool()) << "the switch springs back";

    // An entry that exists cannot be removed from the read-only folder either.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder is writable for just long enough to create the entry, then locked again so that
    // removing it fails.
    ASSERT_TRUE(entry.enable());
    LaunchAtLoginModel on(entry);
    ASSERT_TRUE(on.isEnabled());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    on.setEnabled(false);
    EXPECT_TRUE(on.isEnabled());
    // Write access is given back so that the temporary folder can delete its contents when the
    // test ends.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(AutostartTest, TheModelReadsTheStatusOnceAndAfterEachChange)
{
    ASSERT_TRUE(entry.enable());
    LaunchAtLoginModel model(entry);
    EXPECT_TRUE(model.isEnabled());
    // A change made elsewhere is not followed...
    ASSERT_TRUE(entry.disable());
    EXPECT_TRUE(model.isEnabled());
    // ...until the switch is used.
    model.setEnabled(true);
    EXPECT_TRUE(model.isEnabled());
    EXPECT_TRUE(entry.isEnabled());
    model.setEnabled(false);
    EXPECT_FALSE(model.isEnabled());
    EXPECT_FALSE(QFile::exists(file()));
}

TEST(AutostartEntryPath, FollowsXdgConfigHome)
{
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg-test");
    EXPECT_EQ(AutostartEntry::defaultFilePath(), QStringLiteral("/tmp/cfg-test/autostart/kestrum.desktop"));
    // A relative value is ignored, and the path falls back to .config in the home folder.
    qputenv("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(AutostartEntry::defaultFilePath(), QDir::homePath() + QStringLiteral("/.config/autostart/kestrum.desktop"));
    qputenv("XDG_CONFIG_HOME", old);
}

// Programs laid out in a temporary tree: an installed one under usr/bin, a
// link to it (a merged /bin), and a build tree's copy.
TEST(AutostartEntryProgram, TheInstalledPlaceWhenTheRunningProgramIsIt)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir().mkpath(root + "/usr/bin") && QDir().mkpath(root + "/build/src/app"));
    const QString installed = root + "/usr/bin/kestrum";
    const QString buildTree = root + "/build/src/app/kestrum";
    for (const QString& path : {installed, buildTree}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The linked folder gives the same program a second path, so comparing the path strings alone
    // would miss the match.
    ASSERT_TRUE(QFile::link(root + "/usr/bin", root + "/bin"));
    const QString viaLink = root + "/bin/kestrum";
    // Resolved by Qt instead of assumed, because the temporary folder may itself lie behind a
    // link.
    const QString canonicalInstalled = QFileInfo(installed).canonicalFilePath();

    struct Case {
        const char* what;
        QString running;
        QString installedPlace;
        QString expected;
    };
    // If both paths lead to the same file, the result is the installed place spelled as
    // configured: the resolved path together with viaLink gives viaLink. Otherwise it is the
    // running program's own path, cleaned, so "build/src/../src/app" becomes "build/src/app". With
    // no running program the result is empty, even when an installed place is known.
    const Case cases[] = {
        {"the installed program itself", installed, installed, installed},
        {"started through a linked folder", viaLink, installed, installed},
        {"the process reports the resolved path", canonicalInstalled, viaLink, viaLink},
        {"a build tree's program", buildTree, installed, buildTree},
        {"nothing installed at the configured place", buildTree, root + "/usr/local/bin/kestrum", buildTree},
        {"no installed place known", buildTree, QString(), buildTree},
        {"a relative installed place is ignored", buildTree, "build/src/app/kestrum", buildTree},
        {"unclean path of the running program", root + "/build/src/../src/app/kestrum", installed, buildTree},
        {"no running program", QString(), installed, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutostartEntry::programToStart(c.running, c.installedPlace), c.expected) << c.what;
}

TEST(AutostartEntryProgram, TheRunningProgramIsMadeAbsolute)
{
    // The current folder is put in front and the "." step dropped, giving "some/kestrum" below the
    // current folder.
    const QString expected = QDir::cleanPath(QDir::current().absoluteFilePath(QStringLiteral("some/kestrum")));
    EXPECT_EQ(AutostartEntry::programToStart(QStringLiteral("some/./kestrum"), QString()), expected);
}

TEST(AutostartEntryProgram, TheEntryOfThisProcessNamesThisProgram)
{
    // A test program is never the installed kestrum.
    const AutostartEntry entry = AutostartEntry::forRunningProgram();
    EXPECT_EQ(entry.filePath(), AutostartEntry::defaultFilePath());
    EXPECT_EQ(entry.executable(), QCoreApplication::applicationFilePath());
    // Just the ending and the absolute form are checked, so the test holds for any install prefix.
    EXPECT_TRUE(AutostartEntry::installedProgram().endsWith(QStringLiteral("/bin/kestrum")));
    EXPECT_TRUE(QDir::isAbsolutePath(AutostartEntry::installedProgram()));
}
