// Renders the settings, languages, statistics and about contents in English
// and Russian as PNGs for people to look at: into
// $KESTRUM_REVIEW_IMAGES_DIR/settings when set, else a temporary folder.
//   KESTRUM_REVIEW_IMAGES_DIR=$PWD/docs/images build/test/tests/test_ui_settings --gtest_filter='SettingsRenders*'
#include "core/hotkeys/HotkeyManager.h"
#include "core/l10n/KestrumTheme.h"
#include "core/language/AILanguageSupportService.h"
#include "core/languagesupport/AILanguagesModel.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "platform/fake/FakeGlobalHotkeyBackend.h"
#include "platform/fake/FakeSentenceEmbedder.h"
#include "support/ReviewImages.h"
#include "ui/about/AboutView.h"
#include "ui/about/SocialIconButton.h"
#include "ui/settings/AILanguagesSheet.h"
#include "ui/settings/GreenRedToggle.h"
#include "ui/settings/SettingsView.h"
#include "ui/statistics/StatBarRow.h"
#include "ui/statistics/StatisticsView.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Shows the widget, lets pending layout work finish, then grabs it and saves the picture as
// "<name>.png". The same image is returned, so the tests check the very pixels that people look
// at. Failures use EXPECT because a gtest ASSERT cannot stand in a function that returns a value;
// a failed save therefore does not end the test.
QImage capture(QWidget& widget, const QString& name)
{
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // Layout requests of content that changed just now are posted events.
    QCoreApplication::sendPostedEvents();
    const QImage image = widget.grab().toImage();
    EXPECT_TRUE(image.save(
        QDir(kestrum::test::reviewImagesFolder(QStringLiteral("settings"))).filePath(name + QStringLiteral(".png"))));
    return image;
}

// Compares channel by channel, limits included, and ignores alpha. With the default tolerance of
// 12, a red of 243 still matches 255, while 242 does not.
bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The parameter is the interface language code. Member order matters: the defaults need the
// folder, and the hotkey manager and language service need the defaults, so each is declared after
// what it uses and destroyed before it.
class SettingsRenders : public ::testing::TestWithParam<const char*> {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    FakeGlobalHotkeyBackend backend;
    HotkeyManager manager{defaults, &backend};
    FakeSentenceEmbedder embedder;
    AILanguageSupportService languages{embedder, defaults};
    QString language() const { return QString::fromLatin1(GetParam()); }

    void SetUp() override
    {
        // The shared defaults outlive a single test, so the language is set here before a view is
        // built and removed again in TearDown.
        UserDefaults::shared().setValue(QStringLiteral("appLanguage"), language());
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
        embedder.setLanguages({"en", "ru", "de", "fr", "es", "it"});
    }
    void TearDown() override { UserDefaults::shared().remove(QStringLiteral("appLanguage")); }
};

// Builds a prompt created at 10:00, `day` days after 1 January 2025, so day 23 gives 24 January.
// Types other than "text" also get an image path, though no image is made for it.
PromptItem prompt(const QString& category, const QString& source, const QString& type, int day, int clicks, int rating)
{
    PromptItem p;
    p.id = QUuid::createUuid();
    p.title = QStringLiteral("t");
    p.category = category;
    p.sourceApp = source;
    p.captureTypeRaw = type;
    p.clickCount = clicks;
    p.rating = rating;
    p.createdAt = QDateTime(QDate(2025, 1, 1).addDays(day), QTime(10, 0));
    if (type != QLatin1String("text"))
        p.imageFilePath = QStringLiteral("/nonexistent.jpg");
    return p;
}

} // namespace

TEST_P(SettingsRenders, SettingsWindow)
{
    // The entry lives in the temporary folder and is never enabled here, so the switch starts off
    // and the user's own autostart folder is not touched.
    AutostartEntry entry(dir.filePath("autostart/kestrum.desktop"), QStringLiteral("/usr/bin/kestrum"));
    SettingsView view(&manager, &languages, entry);
    view.resize(520, 600);
    const QImage image = capture(view, QStringLiteral("settings-") + language());
    // A grabbed image is measured in device pixels. This size and the pixel positions read below
    // match widget coordinates only at a device pixel ratio of 1.
    EXPECT_EQ(image.size(), QSize(520, 600));
    // The switch is off: its track is red.
    const QPoint track = view.launchSwitch()->mapTo(&view, QPoint(30, 11));
    EXPECT_TRUE(near(image.pixelColor(track), QColor(255, 59, 48))) << image.pixelColor(track).name().toStdString();
}

TEST_P(SettingsRenders, LanguagesSheet)
{
    AILanguagesSheet sheet(languages, appLanguageOrEnglish(language()));
    sheet.show();
    // The rows are not there as soon as the sheet shows, so the test waits for one before it takes
    // the picture and uses row pointers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.row(QStringLiteral("uk")) != nullptr; }));
    const QImage image = capture(sheet, QStringLiteral("languages-") + language());
    EXPECT_EQ(image.size(), QSize(480, 440));
    // The first row (Russian, available) shows the green check.
    QWidget* row = sheet.row(QStringLiteral("ru"));
    const QRect rowRect(row->mapTo(&sheet, QPoint()), row->size());
    bool green = false;
    // Searches the leftmost 20 pixels of the row for the green and leaves both loops at the first
    // match, so the check does not depend on the exact position of the mark.
    for (int x = rowRect.left(); x < rowRect.left() + 20 && !green; ++x) {
        for (int y = rowRect.top(); y < rowRect.bottom() && !green; ++y)
            green = near(image.pixelColor(x, y), QColor(52, 199, 89), 20);
    }
    EXPECT_TRUE(green);
}

TEST_P(SettingsRenders, Statistics)
{
    QTemporaryDir storeDir;
    QString error;
    auto store = AppModelContainer::open(storeDir.filePath("store.sqlite"), &error);
    ASSERT_TRUE(store) << error.toStdString();
    // The row source uses the store, and the store uses its folder. Declared in this order, they
    // are destroyed the other way round.
    LibraryRowsSource rows(store->mainContext(), store.get(), UserDefaults::shared());
    // The figures are computed off the main thread once the view shows.
    auto shown = [](StatisticsView& view) {
        // Gives the figures up to ten seconds. On a timeout it returns false, and the caller's
        // ASSERT ends the test before a half-filled view is captured.
        view.show();
        return QTest::qWaitFor([&] { return view.isCurrent(); }, 10000);
    };
    {
        // This scope destroys the empty view before the first prompt is inserted.
        StatisticsView empty(rows);
        empty.resize(640, 520);
        ASSERT_TRUE(shown(empty));
        const QImage image = capture(empty, QStringLiteral("statistics-empty-") + language());
        EXPECT_EQ(image.size(), QSize(640, 520));
    }
    const char* categories[] = {"code", "code", "code", "design", "design", "writing", "travel", "food", "health",
        "finance", "music", "education", "code", "design"};
    const char* sources[] = {"Firefox", "Firefox", "Terminal", "Firefox", "Text Editor", "Unknown", "Mail",
        "Office Writer & Calc", "Chat", "Firefox", "Notes", "Unknown", "Terminal", "Image Viewer"};
    const char* types[] = {"text", "textWithScreenshot", "screenshot", "text"};
    // The steps spread the data: days run from 0 to 299, clicks from 0 to 91, ratings from 0 to 5,
    // and every third prompt is a favourite. The four-entry type pattern gives 7 "text", 4
    // "textWithScreenshot" and 3 "screenshot".
    for (int i = 0; i < 14; ++i) {
        PromptItem p = prompt(QString::fromLatin1(categories[i]), QString::fromLatin1(sources[i]),
            QString::fromLatin1(types[i % 4]), i * 23, i * 7, i % 6);
        p.isFavorite = i % 3 == 0;
        ASSERT_TRUE(store->mainContext().insertPrompt(p));
    }
    // The rows follow the inserts in the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.records().size() == 14; }, 10000));
    StatisticsView view(rows);
    view.resize(640, 900);
    ASSERT_TRUE(shown(view));
    const QImage image = capture(view, QStringLiteral("statistics-") + language());
    // The longest bar of the type section is filled with the accent colour.
    const QList<StatBarRow*> bars = view.findChildren<StatBarRow*>();
    ASSERT_FALSE(bars.isEmpty());
    // The first bar found is taken as the top row of the type section. The sample lies 10 pixels
    // inside the track's left end, at half its height, where a long bar is filled.
    StatBarRow* first = bars.first();
    const QRectF track = first->trackRect();
    const QPoint inFill = first->mapTo(&view, QPoint(int(track.left() + 10), int(track.center().y())));
    EXPECT_TRUE(near(image.pixelColor(inFill), KestrumTheme::accent())) << image.pixelColor(inFill).name().toStdString();
}

TEST_P(SettingsRenders, About)
{
    AboutView::Links links;
    links.messenger = QUrl(QStringLiteral("https://t.example.org/kestrum"));
    links.social = QUrl(QStringLiteral("https://x.example.org/kestrum"));
    links.website = QUrl(QStringLiteral("https://www.example.org"));
    AboutView view(links);
    const QImage image = capture(view, QStringLiteral("about-") + language());
    EXPECT_EQ(image.size(), QSize(460, 150));
    // The globe's ring is drawn; its hollow centre between the lines is not.
    SocialIconButton* globe = view.linkButtons().last();
    const QPoint origin = globe->mapTo(&view, QPoint());
    // The background is sampled 4 pixels left of the button, outside the glyph, so the count below
    // needs no fixed colour.
    const QColor background = image.pixelColor(origin + QPoint(-4, 9));
    int drawn = 0;
    for (int x = 0; x < 18; ++x) {
        for (int y = 0; y < 18; ++y)
            drawn += near(image.pixelColor(origin + QPoint(x, y)), background, 8) ? 0 : 1;
    }
    // The square has 324 pixels, so 41 to 283 of them must differ from the background. A missing
    // glyph fails the lower limit and a solid block the upper one.
    EXPECT_GT(drawn, 40);
    EXPECT_LT(drawn, 18 * 18 - 40);
}

// Each test runs once per language. The code is part of the picture's name, as in "about-ru", so
// the second run does not overwrite the first.
INSTANTIATE_TEST_SUITE_P(Languages, SettingsRenders, ::testing::Values("en", "ru"));
