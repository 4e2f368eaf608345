// The backups window against a real manager, store and backup folder; also
// renders it as PNGs for people to look at (docs/images/backup when
// KESTRUM_REVIEW_IMAGES_DIR is set).
#include "core/backup/BackupManager.h"
#include "core/l10n/L10n.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/tags/SmartTagEngine.h"
#include "platform/archive/LibzipEngine.h"
#include "support/TempStore.h"
#include "ui/backup/BackupManagementView.h"
#include "ui/backup/BackupRow.h"
#include "ui/backup/BusyOverlay.h"
#include "ui/backup/ChipButton.h"
#include "ui/backup/RowIconButton.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <utime.h>

using namespace kestrum;

namespace {

// Gives the folder the PNGs are saved in. An unset and an empty variable count the same: both fall
// back to the temporary folder, which QTemporaryDir deletes when it is destroyed.
QString reviewFolder(const QTemporaryDir& fallback)
{
    const QString dir = qEnvironmentVariable("KESTRUM_REVIEW_IMAGES_DIR");
    const QString folder = dir.isEmpty() ? fallback.path() : dir + QStringLiteral("/backup");
    // The result is not checked here; a folder that could not be made shows up as a failed save in
    // the calling test.
    QDir().mkpath(folder);
    return folder;
}

// Answers the view's dialogs as a test tells it.
class ScriptedView : public BackupManagementView {
public:
    using BackupManagementView::BackupManagementView;
    // Refusing is the default, so a restore goes ahead only in a test that asks for it.
    bool answerRestore = false;
    int restoreQuestions = 0;
    QString exportTo;
    // Every failure the view would have shown, as "title: message". Tests expect it to be empty at
    // their end and print it when it is not.
    QStringList failures;

protected:
    bool confirmRestore() override
    {
        // Counted before answering, so a test can tell a refused question from one that was never
        // asked.
        ++restoreQuestions;
        return answerRestore;
    }
    // No test here clicks the import button, so no path is scripted.
    QString chooseImportFile() override { return {}; }
    QString chooseExportFile(const BackupInfo&) override { return exportTo; }
    void showFailure(const QString& title, const QString& message) override { failures << title + ": " + message; }
};

// Tests put their archives and prompts in place first, then call makeManager(), then build the
// view on `*manager`. The view is a local of the test body, so it is gone before the fixture
// destroys the manager.
class BackupsWindow : public ::testing::Test, public kestrum::test::TempStore {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a store
        // that did not open.
        ASSERT_TRUE(openStore());
        // The tests compare exact English texts. This goes into the shared settings rather than
        // the fixture's `defaults`, so it has to be undone in TearDown.
        UserDefaults::shared().setValue("appLanguage", "en");
    }
    // Runs even when an ASSERT ended the test early, so a language set halfway through a test does
    // not reach the next one.
    void TearDown() override { UserDefaults::shared().remove("appLanguage"); }

    // Joins the fixture's store, files and settings to the real zip engine and to the folder that
    // addArchive() fills.
    void makeManager()
    {
        manager = std::make_unique<BackupManager>(BackupManager::Services{
            container.get(), files.get(), std::make_shared<LibzipEngine>(), defaults.get(),
            [this](const QString& name) { return tags.createTagEntity(name); }, dir.filePath("Backups")});
    }
    // Writes a small valid archive with no items and gives the file `date` as its modification
    // time. An ASSERT that fails in here returns only from this helper: the test is marked as
    // failed but its body goes on.
    void addArchive(const QString& name, const QDateTime& date)
    {
        QDir().mkpath(dir.filePath("Backups"));
        const QString path = dir.filePath("Backups/" + name);
        LibzipEngine zip;
        // The 2000 spaces added below are trailing whitespace, which JSON allows, so they lengthen
        // the data without changing its meaning.
        const QByteArray json = R"({"backup_version":1,"created_at":"2025-03-01T09:15:00Z","items":[]})";
        ASSERT_FALSE(zip.pack({{"data.json", {}, json + QByteArray(2000, ' '), false}, {"Images/", {}, {}, true}}, path));
        const qint64 t = date.toSecsSinceEpoch();
        // Access and modification time, in whole seconds. They are set after packing, because
        // writing the file would put the current time back.
        utimbuf times{t, t};
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    }
    // Saves the text file under the prompt's own id before inserting the row, so the row never
    // refers to a file that is not there yet.
    void addPrompt(const QString& title)
    {
        const QUuid id = QUuid::createUuid();
        PromptItem p;
        p.id = id;
        p.title = title;
        p.category = "code";
        p.createdAt = QDateTime::currentDateTimeUtc();
        p.textFilePath = files->saveText(title + " text", id);
        ASSERT_TRUE(container->mainContext().insertPrompt(p));
    }
    // The picture is in device pixels, so a position in widget points has to be multiplied by the
    // ratio before a pixel is read.
    static QImage render(QWidget& view)
    {
        QImage image = view.grab().toImage();
        return image;
    }

    // Declared before `manager`, whose callback uses it: members are destroyed in reverse order,
    // so the manager goes first.
    SmartTagEngine tags;
    std::unique_ptr<BackupManager> manager;
};

} // namespace

TEST_F(BackupsWindow, EmptyFolderShowsTheEmptyState)
{
    makeManager();
    ScriptedView view(*manager);
    // A child counts as visible only once its window is shown, so the visibility checks below
    // depend on this call.
    view.show();
    EXPECT_EQ(view.header()->text(), "Backups (0/20)");
    EXPECT_TRUE(view.emptyState()->isVisible());
    EXPECT_TRUE(view.rows().isEmpty());
    EXPECT_TRUE(view.createButton()->isEnabled());
    const QImage image = render(view);
    // The window is 550 by 400 points; at a ratio of 2 the picture has to be 1100 by 800 pixels.
    EXPECT_EQ(image.size(), QSize(550, 400) * image.devicePixelRatio());
    ASSERT_TRUE(image.save(reviewFolder(dir) + "/backups-empty.png"));
}

TEST_F(BackupsWindow, RowsNewestFirstWithDateAndSize)
{
    // Added as middle, newest, oldest, so neither the order of adding nor its reverse gives the
    // expected rows.
    addArchive("Kestrum-2025-03-01 09-15.kestrumbackup", QDateTime(QDate(2025, 3, 1), QTime(9, 15)));
    addArchive("Kestrum-2025-03-14 18-40.kestrumbackup", QDateTime(QDate(2025, 3, 14), QTime(18, 40)));
    addArchive("Imported 2025-02-02 08-05.kestrumbackup", QDateTime(QDate(2025, 2, 2), QTime(8, 5)));
    makeManager();
    ScriptedView view(*manager);
    view.show();
    EXPECT_EQ(view.header()->text(), "Backups (3/20)");
    EXPECT_FALSE(view.emptyState()->isVisible());
    ASSERT_EQ(view.rows().size(), 3);
    EXPECT_EQ(view.rows()[0]->info().id, "Kestrum-2025-03-14 18-40.kestrumbackup");
    EXPECT_EQ(view.rows()[2]->info().id, "Imported 2025-02-02 08-05.kestrumbackup");
    // Gathers the text of every label in the row at any depth, so the date check does not depend
    // on the row's layout.
    const QStringList texts = [&] {
        QStringList out;
        for (QLabel* label : view.rows()[0]->findChildren<QLabel*>())
            out << label->text();
        return out;
    }();
    EXPECT_TRUE(texts.contains("14 Mar 2025, 18:40")) << texts.join('|').toStdString();
    EXPECT_EQ(view.rows()[0]->restoreButton()->toolTip(), "Restore");
    EXPECT_EQ(view.rows()[0]->exportButton()->toolTip(), "Download Archive");
    EXPECT_EQ(view.rows()[0]->deleteButton()->toolTip(), "Delete");

    const QImage image = render(view);
    // The first row's tinted background: bluish, lighter than the text.
    const QPoint inRow = view.rows()[0]->mapTo(&view, QPoint(60, 8)) * image.devicePixelRatio();
    const QColor row = image.pixelColor(inRow);
    const QColor page = image.pixelColor(QPoint(4, 4) * image.devicePixelRatio());
    EXPECT_NE(row, page);
    // White and grey have equal red and blue, so only a real tint passes.
    EXPECT_GT(row.blue(), row.red());
    ASSERT_TRUE(image.save(reviewFolder(dir) + "/backups-rows.png"));
}

TEST_F(BackupsWindow, BusyLayerCoversEverythingAndChipsAreDisabled)
{
    for (int i = 0; i < 5; ++i)
        addPrompt(QString("prompt %1").arg(i));
    addArchive("Kestrum-2025-03-01 09-15.kestrumbackup", QDateTime(QDate(2025, 3, 1), QTime(9, 15)));
    makeManager();
    ScriptedView view(*manager);
    view.show();
    // Taken before the backup starts, as the reference for the dimming check.
    const QImage idle = render(view);
    // The checks from here to the QTRY do not go back to the event loop, so the busy state has to
    // be in place as soon as createBackup() returns.
    ASSERT_TRUE(manager->createBackup());
    EXPECT_FALSE(view.createButton()->isEnabled());
    EXPECT_FALSE(view.importButton()->isEnabled());
    EXPECT_TRUE(view.busyOverlay()->isVisible());
    EXPECT_EQ(view.busyOverlay()->geometry(), view.rect());
    const QImage busy = render(view);
    ASSERT_TRUE(busy.save(reviewFolder(dir) + "/backups-busy.png"));
    // Comparing lightness at one point in both pictures shows the dimming without fixing the
    // layer's exact colour.
    const QPoint corner = QPoint(300, 380) * busy.devicePixelRatio();
    EXPECT_LT(busy.pixelColor(corner).lightness(), idle.pixelColor(corner).lightness()) << "dimmed";

    // Whatever the pointer is over while busy, the layer is what it hits.
    for (QWidget* under : {static_cast<QWidget*>(view.rows()[0]->deleteButton()),
                           static_cast<QWidget*>(view.importButton())}) {
        // childAt() gives the topmost visible child, so a button stacked above the layer would be
        // returned here instead.
        const QPoint at = under->mapTo(&view, under->rect().center());
        EXPECT_EQ(view.childAt(at), view.busyOverlay());
    }

    QTRY_VERIFY_WITH_TIMEOUT(!manager->isBusy(), 60000);
    EXPECT_FALSE(view.busyOverlay()->isVisible());
    EXPECT_TRUE(view.createButton()->isEnabled());
    // The archive added above plus the one just created.
    EXPECT_EQ(view.rows().size(), 2);
    EXPECT_EQ(view.header()->text(), "Backups (2/20)");
    EXPECT_TRUE(view.failures.isEmpty()) << view.failures.join('\n').toStdString();
}

TEST_F(BackupsWindow, FollowsTheInterfaceLanguage)
{
    addArchive("Kestrum-2025-03-01 09-15.kestrumbackup", QDateTime(QDate(2025, 3, 1), QTime(9, 15)));
    makeManager();
    ScriptedView view(*manager);
    view.show();
    // Changed while the window is already open: the texts have to follow without a new view.
    UserDefaults::shared().setValue("appLanguage", "ru");
    EXPECT_EQ(view.header()->text(), L10n::formatted("backupsHeader", 1, AppLanguage::ru));
    // Both sides of the check above come from L10n and would still agree if the Russian text were
    // the English one; this rules that out.
    EXPECT_NE(view.header()->text(), "Backups (1/20)");
    EXPECT_EQ(view.createButton()->text(), L10n::text("createLocalBackup", AppLanguage::ru));
    const QImage image = render(view);
    ASSERT_TRUE(image.save(reviewFolder(dir) + "/backups-ru.png"));

    const QDateTime date(QDate(2025, 3, 1), QTime(9, 15));
    EXPECT_EQ(BackupRow::formatDate(date, AppLanguage::en), "1 Mar 2025, 09:15");
    for (AppLanguage l : {AppLanguage::de, AppLanguage::fr, AppLanguage::es, AppLanguage::it})
        EXPECT_EQ(BackupRow::formatDate(date, l), "1 Mar 2025, 09:15") << "English months";
    EXPECT_TRUE(BackupRow::formatDate(date, AppLanguage::ru).startsWith("1 мар")) << BackupRow::formatDate(date, AppLanguage::ru).toStdString();
    // A null date has nothing to format and gives a dash.
    EXPECT_EQ(BackupRow::formatDate(QDateTime(), AppLanguage::en), "—");
}

TEST_F(BackupsWindow, HeaderFitsOnOneLineInEveryLanguage)
{
    // The widest count line: a full folder.
    for (int i = 0; i < 20; ++i)
        addArchive(QStringLiteral("Kestrum-2025-03-%1 09-15.kestrumbackup").arg(i + 1, 2, 10, QLatin1Char('0')),
                   QDateTime(QDate(2025, 3, i + 1), QTime(9, 15)));
    makeManager();
    // The header's count comes from this list, so the test stops here unless all twenty archives
    // were found.
    ASSERT_EQ(manager->backups().size(), 20);
    ScriptedView view(*manager);
    view.show();
    for (const char* code : {"ru", "en", "de", "fr", "es", "it"}) {
        // One view goes through all the languages, so each layout also has to recover from the one
        // before it.
        UserDefaults::shared().setValue("appLanguage", QString::fromLatin1(code));
        QLabel* header = view.header();
        const AppLanguage language = appLanguageOrEnglish(QString::fromLatin1(code));
        ASSERT_EQ(header->text(), L10n::formatted("backupsHeader", 20, language)) << code;
        const QFontMetrics metrics(header->font());
        // Shown whole on one line: neither wrapped nor cut off.
        EXPECT_LE(metrics.horizontalAdvance(header->text()), header->width()) << code;
        // A label wrapped onto a second line would be at least two line spacings high.
        EXPECT_LT(header->height(), 2 * metrics.lineSpacing()) << code;
        // The text has to fit at its full size, not by shrinking the font.
        EXPECT_EQ(header->font().pixelSize(), 20) << code;
        // All three boxes are mapped to the view's coordinates, so they can be compared whatever
        // their parents are.
        const QRect headerBox(header->mapTo(&view, QPoint(0, 0)), header->size());
        const QRect create(view.createButton()->mapTo(&view, QPoint(0, 0)), view.createButton()->size());
        const QRect import(view.importButton()->mapTo(&view, QPoint(0, 0)), view.importButton()->size());
        EXPECT_FALSE(headerBox.intersects(create) || headerBox.intersects(import)) << code;
        EXPECT_GE(create.width(), view.createButton()->sizeHint().width()) << code;
        EXPECT_GE(import.width(), view.importButton()->sizeHint().width()) << code;
        // Keeps 24 points free on the right. QRect::right() is the last column inside the box, so
        // in a 550-point window a button ending at 526 has a right() of 525.
        EXPECT_LE(import.right(), view.width() - 24) << code;
    }
}

TEST_F(BackupsWindow, RowButtonsRestoreOnlyWhenConfirmedAndDeleteAtOnce)
{
    addPrompt("before");
    makeManager();
    ASSERT_TRUE(manager->createBackup());
    QTRY_VERIFY_WITH_TIMEOUT(!manager->isBusy(), 60000);
    // Added after the backup was made, so a restore shows as two prompts becoming one; merging
    // instead of replacing would leave both.
    addPrompt("after");
    ScriptedView view(*manager);
    view.show();
    ASSERT_EQ(view.rows().size(), 1);

    QTest::mouseClick(view.rows()[0]->restoreButton(), Qt::LeftButton);
    EXPECT_EQ(view.restoreQuestions, 1);
    EXPECT_FALSE(manager->isBusy()) << "cancelled: nothing starts";
    EXPECT_EQ(container->mainContext().fetchAllPrompts().value().size(), 2);

    view.answerRestore = true;
    QTest::mouseClick(view.rows()[0]->restoreButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!manager->isBusy(), 60000);
    const QList<PromptItem> prompts = container->mainContext().fetchAllPrompts().value();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].title, "before");

    view.exportTo = dir.filePath("exported.kestrumbackup");
    QTest::mouseClick(view.rows()[0]->exportButton(), Qt::LeftButton);
    // The copy runs on a worker; the window shows it as busy meanwhile.
    EXPECT_TRUE(view.busyOverlay()->isVisible());
    // Waits for the layer rather than for isBusy(), which stays false during an export and would
    // end the wait at once.
    QTRY_VERIFY_WITH_TIMEOUT(!view.busyOverlay()->isVisible(), 60000);
    EXPECT_TRUE(QFile::exists(view.exportTo));
    EXPECT_FALSE(manager->isBusy()) << "an export leaves the busy flag alone";

    QTest::mouseClick(view.rows()[0]->deleteButton(), Qt::LeftButton);
    // Checked without any wait: the click itself has to remove the archive and refresh the rows.
    EXPECT_TRUE(manager->backups().isEmpty());
    EXPECT_TRUE(view.rows().isEmpty());
    EXPECT_TRUE(view.emptyState()->isVisible());
    EXPECT_TRUE(view.failures.isEmpty()) << view.failures.join('\n').toStdString();
}
