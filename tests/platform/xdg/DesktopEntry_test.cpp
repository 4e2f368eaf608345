/*
 * Covers the parsing of desktop entries and the index that finds the entry belonging to a window.
 * The parser tests pass text straight to DesktopEntry::parse. The index tests write small
 * application folders into a temporary directory, build an index over them and look entries up by
 * window class or id. Ids come from file paths, and the order of the folders given to the index
 * decides which of two equal ids wins.
 */
#include "platform/xdg/DesktopEntry.h"
#include "platform/xdg/DesktopEntryIndex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <ctime>

using namespace kestrum;

namespace {

// Shared by parser and index tests. The second group has a Name of its own, which must not replace
// the one of the first group.
const QByteArray kEditor = R"([Desktop Entry]
# a comment
Type=Application
Name=Text Editor
Name[de]=Texteditor
Name[pt_BR]=Editor de Texto
Exec=/usr/bin/gnome-text-editor %U
StartupWMClass=gnome-text-editor
Icon=org.gnome.TextEditor

[Desktop Action new-window]
Name=New Window
)";

// The file is closed on return, so an index made or asked afterwards sees the whole content. A
// failed assertion leaves only this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

TEST(DesktopEntry, ParsesNameInTheLocaleWithFallbacks)
{
    struct Case {
        const char* locale;
        const char* name;
    };
    // The search goes from the full locale to the language and then to the plain Name. "de_DE" has
    // no key of its own and takes Name[de]; "pt_PT" must not borrow the Brazilian name. Encoding
    // and modifier are ignored, so "de_AT.UTF-8@euro" also ends at Name[de].
    const Case cases[] = {
        {"de_DE", "Texteditor"}, {"de", "Texteditor"}, {"pt_BR", "Editor de Texto"},
        {"pt_PT", "Text Editor"}, {"en_US", "Text Editor"}, {"", "Text Editor"}, {"de_AT.UTF-8@euro", "Texteditor"},
    };
    for (const Case& c : cases) {
        const auto entry = DesktopEntry::parse(kEditor, "org.gnome.TextEditor", c.locale);
        ASSERT_TRUE(entry.has_value()) << c.locale;
        EXPECT_EQ(entry->name, QString::fromUtf8(c.name)) << c.locale;
    }
    const auto entry = DesktopEntry::parse(kEditor, "org.gnome.TextEditor", "en");
    EXPECT_EQ(entry->id, "org.gnome.TextEditor");
    EXPECT_EQ(entry->startupWmClass, "gnome-text-editor");
    // The program is the first word of Exec without its folder: "/usr/bin/gnome-text-editor %U"
    // gives "gnome-text-editor".
    EXPECT_EQ(entry->program, "gnome-text-editor");
}

TEST(DesktopEntry, RefusesWhatIsNotAnApplicationWithAName)
{
    // A missing Type is no reason to refuse: the next test parses an entry without one. A Type
    // other than Application is.
    const char* bad[] = {
        "",
        "Name=No group\n",
        "[Desktop Action x]\nName=Only an action\n",
        "[Desktop Entry]\nType=Link\nName=A link\nURL=https://example.org\n",
        "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n",
        "[Desktop Entry]\nType=Application\nName=   \n",
        // Keys of a later group never count.
        "[Desktop Entry]\nType=Application\n[Other]\nName=Elsewhere\n",
    };
    for (const char* content : bad)
        EXPECT_FALSE(DesktopEntry::parse(content, "x", "en").has_value()) << content;
}

TEST(DesktopEntry, UnescapesValuesAndReadsQuotedPrograms)
{
    const auto entry = DesktopEntry::parse(
        "[Desktop Entry]\nName=Two\\sWords\\\\Done\nExec=\"/opt/My App/bin/my-app\" --new\n", "my-app", "en");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->name, "Two Words\\Done");
    EXPECT_EQ(entry->program, "my-app");
}

TEST(DesktopEntryIndex, FindsEntriesByWindowClassIdAndProgram)
{
    QTemporaryDir dir;
    const QString apps = dir.filePath("applications");
    writeFile(apps + "/org.gnome.TextEditor.desktop", kEditor);
    writeFile(apps + "/firefox-esr.desktop", "[Desktop Entry]\nName=Firefox ESR\nExec=/usr/lib/firefox-esr/firefox-esr %u\n");
    writeFile(apps + "/org.example.Notes.desktop", "[Desktop Entry]\nName=Notes\nExec=notes-app\n");
    writeFile(apps + "/kde/konsole.desktop", "[Desktop Entry]\nName=Konsole\nExec=konsole\n");
    DesktopEntryIndex index({apps});

    struct Case {
        const char* instance;
        const char* windowClass;
        const char* id; // empty: no entry
    };
    // The entries without StartupWMClass must not match the empty names of the last row. The file
    // kde/konsole.desktop has the id "kde-konsole", with the folder joined on by a dash.
    const Case cases[] = {
        {"gnome-text-editor", "Gnome-text-editor", "org.gnome.TextEditor"}, // StartupWMClass
        {"Navigator", "firefox-esr", "firefox-esr"},                        // id
        {"notes", "Notes", "org.example.Notes"},                             // last part of the id
        {"notes-app", "NotesApp", "org.example.Notes"},                      // program
        {"konsole", "konsole", "kde-konsole"},                               // subfolder id
        {"xlogo", "XLogo", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const auto entry = index.findForWindowClass(c.instance, c.windowClass);
        if (*c.id == 0) {
            EXPECT_FALSE(entry.has_value()) << c.windowClass;
        } else {
            ASSERT_TRUE(entry.has_value()) << c.windowClass;
            EXPECT_EQ(entry->id, c.id);
        }
    }
}

TEST(DesktopEntryIndex, EarlierFoldersWinAndChangesAreSeen)
{
    QTemporaryDir dir;
    const QString user = dir.filePath("user/applications");
    const QString system = dir.filePath("system/applications");
    writeFile(system + "/editor.desktop", "[Desktop Entry]\nName=System Editor\nStartupWMClass=Editor\n");
    writeFile(user + "/editor.desktop", "[Desktop Entry]\nName=My Editor\nStartupWMClass=Editor\n");
    DesktopEntryIndex index({user, system});
    // This lookup happens before the files change, so the ones below show that the same index
    // notices the change.
    EXPECT_EQ(index.findForWindowClass("editor", "Editor")->name, "My Editor");

    // A deleted user entry hides the system one; a new file is found.
    writeFile(user + "/editor.desktop", "[Desktop Entry]\nName=My Editor\nHidden=true\n");
    // Creating this file changes the folder's modification time; rewriting editor.desktop in place
    // does not.
    writeFile(user + "/viewer.desktop", "[Desktop Entry]\nName=Viewer\nStartupWMClass=Viewer\n");
    // File times can be coarse: make the folder's change unmistakable.
    const struct timeval later[2] = {{time(nullptr) + 5, 0}, {time(nullptr) + 5, 0}};
    ASSERT_EQ(utimes(QFile::encodeName(user).constData(), later), 0);
    // The hidden entry still holds the id "editor", so the search must not fall through to the
    // system folder.
    EXPECT_FALSE(index.findForWindowClass("editor", "Editor").has_value());
    EXPECT_EQ(index.findForWindowClass("viewer", "Viewer")->name, "Viewer");
}

TEST(DesktopEntryIndex, SkipsOversizedFilesAndDoesNotFollowFolderLinks)
{
    QTemporaryDir dir;
    const QString apps = dir.filePath("applications");
    QByteArray big = "[Desktop Entry]\nName=Huge\nStartupWMClass=Huge\n";
    // The filler alone is as long as the limit, so with the header the file exceeds it. It forms
    // one comment line, which leaves the size as the only reason to skip the entry.
    big += QByteArray(DesktopEntryIndex::maxFileBytes, '#');
    writeFile(apps + "/huge.desktop", big);
    writeFile(apps + "/sub/app.desktop", "[Desktop Entry]\nName=App\nStartupWMClass=App\n");
    // A link back to the folder itself would make an endless walk.
    ASSERT_TRUE(QFile::link(apps, apps + "/sub/loop"));
    DesktopEntryIndex index({apps});
    EXPECT_FALSE(index.findForWindowClass("huge", "Huge").has_value());
    const auto app = index.findForWindowClass("app", "App");
    ASSERT_TRUE(app.has_value());
    // The id also shows that the real subfolder was walked and that the entry was reached without
    // the link.
    EXPECT_EQ(app->id, "sub-app");
}

TEST(DesktopEntryIndex, FindsAnEntryByItsExactIdWithItsIcon)
{
    QTemporaryDir dir;
    const QString apps = dir.filePath("applications");
    writeFile(apps + "/org.gnome.TextEditor.desktop", kEditor);
    writeFile(apps + "/kde/konsole.desktop", "[Desktop Entry]\nName=Konsole\nExec=konsole\nIcon=/usr/share/icons/k.png\n");
    DesktopEntryIndex index({apps});
    // The icon comes back as written, be it a theme name as here or an absolute path as below.
    const auto editor = index.findById("org.gnome.TextEditor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->icon, QStringLiteral("org.gnome.TextEditor"));
    const auto konsole = index.findById("kde-konsole");
    ASSERT_TRUE(konsole);
    EXPECT_EQ(konsole->icon, QStringLiteral("/usr/share/icons/k.png"));
    // Only exact ids: no case folding, no paths, nothing empty.
    for (const char* id : {"org.gnome.texteditor", "kde/konsole", "../applications/kde-konsole", ""})
        EXPECT_FALSE(index.findById(QString::fromLatin1(id))) << id;
}
