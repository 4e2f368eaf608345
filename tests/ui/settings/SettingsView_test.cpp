/*
 * Drives the settings view, its languages sheet and the about view with simulated clicks, then
 * reads back labels, button states, hotkey grabs and the autostart file. Fake hotkey and embedder
 * backends and a temporary folder stand in for the desktop, so a test decides which combinations
 * are taken and which languages are available. The interface language comes from the shared
 * defaults, which outlive a test: it is set before a view is built and removed at the end. The
 * languages sheet fills its rows later, so tests wait for a row before using it.
 */
#include "core/hotkeys/HotkeyManager.h"
#include "core/language/AILanguageSupportService.h"
#include "core/glyphs/LinkGlyphs.h"
#include "core/l10n/L10n.h"
#include "core/languagesupport/AILanguagesModel.h"
#include "core/languagesupport/LanguageDataPackages.h"
#include "core/settings/LaunchAtLoginModel.h"
#include "core/settings/UserDefaults.h"
#include "platform/fake/FakeGlobalHotkeyBackend.h"
#include "platform/fake/FakeSentenceEmbedder.h"
#include "ui/about/AboutView.h"
#include "ui/about/SocialIconButton.h"
#include "ui/library/PlainText.h"
#include "ui/settings/AILanguagesSheet.h"
#include "ui/settings/GreenRedToggle.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsView.h"
#include "ui/windows/HotkeyRecorderButton.h"
#include "ui/windows/ShellWindowActions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Supplies what a SettingsView needs. The initializers run in declaration order: `entry` calls
// autostartFile(), which reads `dir`, so `dir` has to stay above it. Views are locals of the tests
// and are gone before these members are destroyed.
class SettingsViewTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    FakeGlobalHotkeyBackend backend;
    HotkeyManager manager{defaults, &backend};
    FakeSentenceEmbedder embedder;
    AILanguageSupportService languages{embedder, defaults};
    QString autostartFile() const { return dir.filePath("config/autostart/kestrum.desktop"); }
    AutostartEntry entry{autostartFile(), QStringLiteral("/usr/bin/kestrum")};

    // Read while the fixture is constructed, before SetUp clears the version, so TearDown can put
    // the earlier value back.
    QString oldVersion = QCoreApplication::applicationVersion();

    void SetUp() override
    {
        // With an empty application version the view falls back to "1.0", which the subtitle
        // checks rely on.
        QCoreApplication::setApplicationVersion(QString());
        UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
        embedder.setLanguages({"en", "de"});
        // Registers every action with an empty callback, so the fake backend holds one grab per
        // action. The recording test counts these.
        for (HotkeyAction action : allHotkeyActions())
            manager.registerAction(action, [] {});
    }
    void TearDown() override
    {
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
        QCoreApplication::setApplicationVersion(oldVersion);
    }

    // Collects the titles in the order findChildren returns the rows, which the tests take as the
    // order on screen.
    static QStringList titles(QWidget* view)
    {
        QStringList out;
        for (SettingsRow* row : view->findChildren<SettingsRow*>())
            out << row->title();
        return out;
    }
};

} // namespace

TEST_F(SettingsViewTest, RowsInOrderAndInTheInterfaceLanguage)
{
    SettingsView view(&manager, &languages, entry);
    EXPECT_EQ(titles(&view), (QStringList{"Launch at Login:", "Copy prompt:", "Copy text + photo:", "Screen capture:",
                                  "Open Kestrum:", "Close Kestrum:", "Open Settings:", "AI Languages:"}));
    // Six of the eight rows hold a recorder field; the launch and languages rows have none.
    // Checking the actions as well catches a field that sits under the wrong title.
    QStringList actions;
    for (HotkeyRecorderButton* field : view.findChildren<HotkeyRecorderButton*>())
        actions << caseName(field->action());
    EXPECT_EQ(actions, (QStringList{"copyPrompt", "copyTextPhoto", "screenCapture", "hudToggle", "hudDismiss",
                                   "openSettings"}));
    EXPECT_TRUE(view.aboutSubtitle()->text().endsWith(QStringLiteral("Version 1.0 · Beta")))
        << view.aboutSubtitle()->text().toStdString();

    const QString english = view.aboutSubtitle()->text();
    // The view is already built, so this checks that a changed setting relabels it in place. The
    // subtitle is translated but keeps its version number.
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    EXPECT_EQ(titles(&view).first(), QStringLiteral("Beim Anmelden starten:"));
    EXPECT_NE(view.aboutSubtitle()->text(), english);
    EXPECT_TRUE(view.aboutSubtitle()->text().contains(QStringLiteral(" 1.0 · ")));
    // "xx" is no known language, and the titles return to English instead of staying German.
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("xx"));
    EXPECT_EQ(titles(&view).first(), QStringLiteral("Launch at Login:"));
}

TEST_F(SettingsViewTest, TheVersionComesFromTheApplication)
{
    // The version is process-wide, so the test restores what it found. An empty version again
    // gives "1.0".
    const QString old = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3"));
    EXPECT_TRUE(SettingsView::aboutSubtitleText(SettingsView::applicationVersion(), AppLanguage::en)
                    .endsWith(QStringLiteral("Version 2.3 · Beta")));
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(SettingsView::applicationVersion(), QStringLiteral("1.0"));
    QCoreApplication::setApplicationVersion(old);
}

TEST_F(SettingsViewTest, TheSwitchWritesTheAutostartEntryAndShowsItsState)
{
    SettingsView view(&manager, &languages, entry);
    GreenRedToggle* toggle = view.launchSwitch();
    EXPECT_FALSE(toggle->isOn());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isOn());
    // Asks the autostart entry itself, so a switch that only changed its look would fail here.
    EXPECT_TRUE(entry.isEnabled());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isOn());
    // Switching off removes the file; it does not leave a disabled entry behind.
    EXPECT_FALSE(QFile::exists(autostartFile()));
}

TEST_F(SettingsViewTest, TheSwitchStartsFromTheFileAndSpringsBackOnFailure)
{
    // Enabled before the view exists, so the switch can only know the state by reading it when it
    // is built.
    ASSERT_TRUE(entry.enable());
    {
        SettingsView view(&manager, &languages, entry);
        EXPECT_TRUE(view.launchSwitch()->isOn());
    }
    ASSERT_TRUE(entry.disable());

    // A file where the autostart folder should be: the entry cannot be written.
    const QString folder = QFileInfo(autostartFile()).absolutePath();
    // The folder has to go first, because a file cannot take the name of an existing folder. A
    // plain file in that place blocks the write even for root, which missing write permission
    // would not.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    SettingsView view(&manager, &languages, entry);
    // A child of a window that is not shown is never visible, so without this the isVisible()
    // check on the error label would fail even with the message set.
    view.show();
    EXPECT_FALSE(view.launchSwitch()->isOn());
    QTest::mouseClick(view.launchSwitch(), Qt::LeftButton);
    // The click asked for "on", but the write failed, so the switch has to show the real state
    // again.
    EXPECT_FALSE(view.launchSwitch()->isOn());
    EXPECT_TRUE(view.launchError()->isVisible());
    EXPECT_TRUE(view.launchError()->text().startsWith(QStringLiteral("The autostart entry could not be changed: ")));

    // The next change that works clears the message.
    ASSERT_TRUE(QFile::remove(folder));
    // The folder is missing now, so this click succeeds only if enabling creates the folder as
    // well as the file.
    QTest::mouseClick(view.launchSwitch(), Qt::LeftButton);
    EXPECT_TRUE(view.launchSwitch()->isOn());
    EXPECT_FALSE(view.launchError()->isVisible());
}

TEST_F(SettingsViewTest, ClosingTheWindowEndsARecordingAndRestoresTheGrabs)
{
    ShellWindowActions actions(&manager);
    actions.setLanguageSupport(&languages);
    actions.openSettings();
    SettingsWindow* window = actions.settingsWindow();
    ASSERT_TRUE(window);
    auto* view = qobject_cast<SettingsView*>(window->content());
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* field = view->findChild<HotkeyRecorderButton*>(QStringLiteral("hotkey-screenCapture"));
    ASSERT_TRUE(field);
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_EQ(manager.recorder().recordingAction(), HotkeyAction::screenCapture);
    // While a field records, the backend holds no grabs, so a combination already in use can be
    // pressed and recorded.
    ASSERT_TRUE(backend.registered().isEmpty());

    window->close();
    // No recording action is left after closing, and the six grabs are back, one for each action
    // registered in SetUp. Without this, closing the window in the middle of a recording would
    // leave the hot keys dead.
    EXPECT_FALSE(manager.recorder().recordingAction());
    EXPECT_EQ(backend.registered().size(), 6);
    // Reopening shows the same content.
    actions.openSettings();
    // Closing does not destroy the content: the same window and view are used again, so `window`
    // and `view` stay valid here.
    EXPECT_EQ(window->content(), view);
}

TEST_F(SettingsViewTest, TheLanguagesSheetShowsTheProbeAndChecksAgain)
{
    SettingsView view(&manager, &languages, entry);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::mouseClick(view.languagesButton(), Qt::LeftButton);
    AILanguagesSheet* sheet = view.languagesSheet();
    ASSERT_TRUE(sheet);
    // The rows come after the language check, not with the sheet. "uk" is the last row, so once it
    // exists the others can be looked up too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->row(QStringLiteral("uk")) != nullptr; }));
    auto* count = sheet->findChild<QLabel*>(QStringLiteral("countLabel"));
    // SetUp made English and German available, hence 2 of the 13 listed languages.
    EXPECT_EQ(count->text(), QStringLiteral("2 / 13"));
    QWidget* german = sheet->row(QStringLiteral("de"));
    EXPECT_EQ(german->findChild<QLabel*>(QStringLiteral("name"))->text(), QStringLiteral("German"));
    EXPECT_EQ(german->findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("Full AI"));
    // An available language needs no package, so its row has no enable button.
    EXPECT_FALSE(german->findChild<QPushButton*>(QStringLiteral("enableButton")));
    QWidget* french = sheet->row(QStringLiteral("fr"));
    EXPECT_EQ(french->findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("Keywords only"));
    // Japanese has no package to install: no enable button, still the info.
    QWidget* japanese = sheet->row(QStringLiteral("ja"));
    EXPECT_FALSE(japanese->findChild<QPushButton*>(QStringLiteral("enableButton")));
    auto* info = japanese->findChild<QAbstractButton*>(QStringLiteral("infoButton"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->toolTip(), L10n::text(QStringLiteral("aiLanguagesInfoBody"), AppLanguage::en));
    // The footer explains the enable buttons, which French has.
    EXPECT_FALSE(sheet->findChild<QLabel*>(QStringLiteral("hintLabel"))->isHidden());

    // The explanation is shown whole: every label of the popover gets the
    // height its wrapped lines need.
    QTest::mouseClick(info, Qt::LeftButton);
    ASSERT_TRUE(sheet->popup());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet->popup()));
    // heightForWidth() gives -1 for a label that does not wrap, so the first check matters only
    // for wrapped text. The second compares the label's bottom with the popup's contents and so
    // assumes that the label lies directly in the popup.
    for (QLabel* label : sheet->popup()->findChildren<QLabel*>()) {
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        EXPECT_LE(label->geometry().bottom(), sheet->popup()->contentsRect().bottom());
    }
    // Closed before the next click, so that the popup found afterwards is the one for the enable
    // button.
    sheet->popup()->close();

    // The enable button names the packages.
    QTest::mouseClick(french->findChild<QPushButton*>(QStringLiteral("enableButton")), Qt::LeftButton);
    ASSERT_TRUE(sheet->popup());
    EXPECT_EQ(sheet->popup()->findChild<QLabel*>(QStringLiteral("installCommand"))->text(),
        QStringLiteral("sudo apt install hunspell-fr mythes-fr"));
    sheet->popup()->close();

    // Installing French and checking again shows it.
    embedder.setLanguages({"en", "de", "fr"});
    auto* recheck = sheet->findChild<QPushButton*>(QStringLiteral("recheckButton"));
    QTest::mouseClick(recheck, Qt::LeftButton);
    // The new count may show before the check has ended, so the test waits for both. Only then are
    // the final row and the recheck button examined.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count->text() == QStringLiteral("3 / 13"); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->model().isChecking(); }));
    // The row is looked up again instead of going through `french`, which would dangle if the new
    // check had rebuilt the rows.
    EXPECT_EQ(sheet->row(QStringLiteral("fr"))->findChild<QLabel*>(QStringLiteral("status"))->text(),
        QStringLiteral("Full AI"));
    EXPECT_FALSE(recheck->isHidden());

    // The last row has no divider after it: it is the last widget before the stretch.
    QWidget* uk = sheet->row(QStringLiteral("uk"));
    QLayout* list = uk->parentWidget()->layout();
    // The stretch has the last index, count() - 1, so the "uk" row must be at count() - 2. A
    // divider after it would push it to count() - 3.
    EXPECT_EQ(list->indexOf(uk), list->count() - 2);
}

TEST_F(SettingsViewTest, TheLanguagesSheetExplainsNoButtonItDoesNotShow)
{
    // Every language a package can bring is installed: no enable button, and
    // no footer text about one.
    QStringList installable;
    // Languages without packages, such as Japanese, are left out. They stay unavailable but have
    // no enable button either, so the sheet should show none at all.
    for (const QString& code : AILanguageSupportService::allLanguages()) {
        if (!LanguageDataPackages::packages(code).isEmpty())
            installable << code;
    }
    embedder.setLanguages(installable);
    SettingsView view(&manager, &languages, entry);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::mouseClick(view.languagesButton(), Qt::LeftButton);
    AILanguagesSheet* sheet = view.languagesSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->row(QStringLiteral("uk")) != nullptr; }));
    EXPECT_TRUE(sheet->findChildren<QPushButton*>(QStringLiteral("enableButton")).isEmpty());
    EXPECT_TRUE(sheet->findChild<QLabel*>(QStringLiteral("hintLabel"))->isHidden());
}

TEST(AboutViewTest, LinksFromTheBuildAndHoverColours)
{
    // The social link is left unset on purpose: its button must still appear, but disabled.
    AboutView::Links links;
    links.messenger = QUrl(QStringLiteral("https://t.example.org/kestrum"));
    links.website = QUrl(QStringLiteral("https://www.example.org/"));
    AboutView view(links);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.size(), QSize(460, 150));
    const QList<SocialIconButton*> buttons = view.linkButtons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_FALSE(buttons[1]->isEnabled()) << "no address configured";
    // Messenger, social network, web site: each with its own glyph and label.
    const QStringList labels{QStringLiteral("Telegram"), QStringLiteral("X"), QStringLiteral("www.example.org")};
    const QList<const QString*> glyphs{&LinkGlyphs::message(), &LinkGlyphs::cross(), &LinkGlyphs::globe()};
    const QList<double> opticals{1.0, 0.88, 1.0};
    // The three lists follow the button order, so a swapped glyph or label fails at its index. The
    // web site's label is the host name without the trailing slash of its address.
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->toolTip(), PlainText::toolTip(labels[i]));
        EXPECT_EQ(buttons[i]->accessibleName(), labels[i]);
        EXPECT_EQ(buttons[i]->glyph().data, *glyphs[i]);
        EXPECT_EQ(buttons[i]->glyph().optical, opticals[i]);
    }

    QList<QUrl> opened;
    // The opener records the address instead of handing it to the desktop, so no browser starts
    // during the test.
    for (SocialIconButton* b : buttons)
        b->setOpener([&](const QUrl& u) { opened << u; });
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    // Three clicks give two addresses, since a disabled button does not react to the mouse.
    EXPECT_EQ(opened, (QList<QUrl>{links.messenger, links.website}));

    const QColor idle = buttons[2]->glyphColor();
    // The enter and leave events are sent straight to the button, so the result does not depend on
    // where the real mouse pointer is.
    QEnterEvent enter(QPointF(9, 9), QPointF(9, 9), QPointF(9, 9));
    QApplication::sendEvent(buttons[2], &enter);
    EXPECT_TRUE(buttons[2]->isHovering());
    EXPECT_NE(buttons[2]->glyphColor(), idle);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(buttons[2], &leave);
    EXPECT_EQ(buttons[2]->glyphColor(), idle);
}

TEST(AboutViewTest, TextsFollowTheLanguageAndTheVersionFallsBack)
{
    // There is no fixture here, so the test sets the language and version itself and puts both
    // back at the end.
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    const QString old = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    AboutView view(AboutView::Links{});
    EXPECT_EQ(view.versionValue()->text(), QStringLiteral("1.0"));
    EXPECT_EQ(view.subtitleLabel()->text(), QStringLiteral("Your prompt library"));
    // Changes the language while the view is open; the labels must follow without a new view.
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("ru"));
    EXPECT_NE(view.subtitleLabel()->text(), QStringLiteral("Your prompt library"));
    EXPECT_NE(view.versionLabel()->text(), QStringLiteral("Version"));
    for (SocialIconButton* b : view.linkButtons())
        EXPECT_FALSE(b->isEnabled());
    UserDefaults::shared().remove(QStringLiteral("appLanguage"));
    QCoreApplication::setApplicationVersion(old);
}

// Refused at start-up (another application holds Alt+Space): the row says
// so until a retry gets the combination.
TEST(SettingsViewHotkeys, ARefusedCombinationIsMarkedUntilItIsInForce)
{
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    FakeGlobalHotkeyBackend backend;
    // Marked as taken before any action is registered, so the very first attempt to grab Alt+Space
    // is refused.
    backend.setTaken("SPCE", HotkeyModifier::Alt);
    HotkeyManager manager{defaults, &backend};
    // Has to be short enough for a retry to happen within the five seconds that qWaitFor waits by
    // default.
    manager.registry().setRetryInterval(30);
    FakeSentenceEmbedder embedder;
    AILanguageSupportService languages{embedder, defaults};
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    // The view is built before the actions are registered, so its rows must pick up a refusal that
    // comes later.
    SettingsView view(&manager, &languages, AutostartEntry{dir.filePath("kestrum.desktop"), QStringLiteral("kestrum")});
    for (HotkeyAction action : allHotkeyActions())
        manager.registerAction(action, [] {});

    // Finds a field by its object name, for example "hotkey-hudToggle". The result is null when
    // there is no such field, which the loop below rules out for every action.
    const auto row = [&](HotkeyAction action) {
        return view.findChild<HotkeyRecorderButton*>(QStringLiteral("hotkey-") + caseName(action));
    };
    for (HotkeyAction action : allHotkeyActions()) {
        ASSERT_TRUE(row(action)) << caseName(action).toStdString();
        EXPECT_EQ(row(action)->isRefused(), action == HotkeyAction::hudToggle) << caseName(action).toStdString();
    }
    // The message names both the combination and the action, while a row whose combination is in
    // force has an empty tool tip.
    EXPECT_EQ(row(HotkeyAction::hudToggle)->toolTip(),
              QStringLiteral("Combination Alt+Space for Open Kestrum is taken by another application"));
    EXPECT_TRUE(row(HotkeyAction::copyPrompt)->toolTip().isEmpty());

    // Recording takes every hot key down; that is no refusal.
    manager.recorder().toggleRecording(HotkeyAction::copyPrompt);
    EXPECT_FALSE(row(HotkeyAction::hudToggle)->isRefused());
    manager.recorder().cancelRecording();
    // Cancelling asks for the grabs again. Alt+Space is still taken, so the mark must return.
    EXPECT_TRUE(row(HotkeyAction::hudToggle)->isRefused());

    // Passing false frees the combination again. Nothing else is done here: the timed retry alone
    // has to get the grab and clear the mark and its tool tip.
    backend.setTaken("SPCE", HotkeyModifier::Alt, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row(HotkeyAction::hudToggle)->isRefused(); }));
    EXPECT_TRUE(row(HotkeyAction::hudToggle)->toolTip().isEmpty());
    UserDefaults::shared().remove(QStringLiteral("appLanguage"));
}

// Every row of the languages sheet shows its name, status and enable button
// whole inside the list's visible width, in every interface language.
TEST_F(SettingsViewTest, TheLanguagesSheetsRowsFitInEveryLanguage)
{
    // Each sheet is given its language directly, so the shared setting need not change. The
    // embedder still offers only English and German, which leaves enable buttons in the list to
    // measure.
    for (AppLanguage language : allAppLanguages()) {
        AILanguagesSheet sheet(languages, language);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.row(QStringLiteral("uk")) != nullptr; }));
        QCoreApplication::processEvents();
        auto* scroll = sheet.findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        // The viewport is the part of the list that can be seen, without any scroll bar that takes
        // up room, so right edges are measured against it.
        QWidget* visible = scroll->viewport();
        for (const QString& code : AILanguageSupportService::allLanguages()) {
            QWidget* row = sheet.row(code);
            ASSERT_TRUE(row);
            const std::string where = rawValue(language).toStdString() + " " + code.toStdString();
            for (const char* name : {"name", "status"}) {
                auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
                ASSERT_TRUE(label) << where;
                // Whole: on one line, or wrapped over the height it needs.
                EXPECT_TRUE(label->width() >= label->fontMetrics().horizontalAdvance(label->text())
                            || (label->wordWrap() && label->height() >= label->heightForWidth(label->width())))
                    << where << ": " << label->text().toStdString();
                // QPoint(width, 0) lies one pixel past the label's last column, so a label that
                // ends exactly at the viewport's edge still passes.
                EXPECT_LE(label->mapTo(visible, QPoint(label->width(), 0)).x(), visible->width()) << where;
            }
            // Only some rows have this button. Its size hint is the room its text and frame need,
            // so a narrower button would cut the text off.
            if (auto* enable = row->findChild<QPushButton*>(QStringLiteral("enableButton"))) {
                EXPECT_GE(enable->width(), enable->sizeHint().width()) << where;
                EXPECT_LE(enable->mapTo(visible, QPoint(enable->width(), 0)).x(), visible->width()) << where;
            }
        }
    }
}
