/*
 * Drives StatisticsView over a real store in a temporary directory and reads back the text and bar
 * geometry it shows. The fixture tests put prompts in through the store's main context;
 * LibraryRowsSource carries them to the view, which turns them into figures in later turns of the
 * event loop. A test therefore waits until the view is current or its statistics reach an expected
 * count, and only then reads cards, sections and footer. The language sits in the shared
 * UserDefaults, so the fixture sets it before each test and removes it afterwards. The last test
 * needs no store and measures a single bar row.
 */
#include "core/l10n/L10n.h"
#include "core/settings/AppLanguage.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/settings/UserDefaults.h"
#include "core/stats/LibraryStatistics.h"
#include "core/store/AppModelContainer.h"
#include "ui/statistics/StatBarRow.h"
#include "ui/statistics/StatCard.h"
#include "ui/statistics/StatCardGrid.h"
#include "ui/statistics/StatisticsView.h"
#include "ui/settings/UiText.h"
#include "ui/windows/ShellWindowActions.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// The creation time is fixed, so the footer's dates can be compared as text. The favourite flag,
// the archived flag, the capture type and the image path keep the defaults of PromptItem, and a
// test changes them on the returned value before inserting it.
PromptItem prompt(const QString& category, const QString& source, int clicks = 0, int rating = 0)
{
    PromptItem p;
    // A fresh id for each call lets a test insert several prompts that are otherwise equal.
    p.id = QUuid::createUuid();
    p.title = QStringLiteral("t");
    p.category = category;
    p.sourceApp = source;
    p.clickCount = clicks;
    p.rating = rating;
    p.createdAt = QDateTime(QDate(2025, 3, 5), QTime(12, 0));
    return p;
}

// Gives each test its own database file and a rows source built over it. The views are local
// variables of the tests, so they are gone before TearDown drops the rows source they refer to.
class StatisticsViewTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the directory with the database file has to outlast
    // the container that has it open.
    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> store;
    std::unique_ptr<LibraryRowsSource> libraryRows;

    void SetUp() override
    {
        // Expected texts such as "1,500" and "5 Mar 2025" have English forms, so locale and
        // language are pinned here instead of being taken from the machine.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
        QString error;
        store = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // store without checking it again.
        ASSERT_TRUE(store) << error.toStdString();
        libraryRows = std::make_unique<LibraryRowsSource>(store->mainContext(), store.get(), UserDefaults::shared());
    }
    void TearDown() override
    {
        // The rows source was built with the store's context and a pointer to the store, so it
        // goes first; the store itself is released later, with the fixture's members.
        libraryRows.reset();
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
        QLocale::setDefault(QLocale::system());
    }

    ModelContext& context() { return store->mainContext(); }

    // Shows the view and waits for its figures of the store as it is.
    static void showUpToDate(StatisticsView& view)
    {
        // A fixed size keeps the width-dependent checks, such as the number of card columns,
        // independent of the view's own size hint.
        view.resize(640, 520);
        view.show();
        // Ten seconds is only the upper limit, since qWaitFor runs the event loop and returns as
        // soon as the condition holds. A failed ASSERT leaves this helper but not the test that
        // called it, so the test's own expectations still run afterwards.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.isCurrent(); }, 10000));
    }

    // The context's last error is printed on failure. As in the helper above, the fatal failure
    // ends only this function.
    void insert(const PromptItem& p) { ASSERT_TRUE(context().insertPrompt(p)) << context().lastError().toStdString(); }

    // Gives "title=value" for each card in the order findChildren walks the widgets, which is why
    // tests may use first() and last() to pick out a card.
    static QStringList cardValues(QWidget* view)
    {
        QStringList values;
        for (StatCard* card : view->findChildren<StatCard*>())
            values << card->title() + QLatin1Char('=') + card->valueText();
        return values;
    }
    // Returns null when the view has no child of that name; tests use this to check that a section
    // is absent.
    static QWidget* section(QWidget* view, const QString& name) { return view->findChild<QWidget*>(name); }
    // Formats each bar as label, count and percentage, for example "Text 9 90%". A null section
    // gives an empty list, so a missing section shows up as a failed comparison and not as a
    // crash.
    static QStringList rows(QWidget* section)
    {
        QStringList out;
        if (!section)
            return out;
        for (StatBarRow* row : section->findChildren<StatBarRow*>())
            out << row->label() + QLatin1Char(' ') + QString::number(row->count()) + QLatin1Char(' ') + row->percentText();
        return out;
    }
    // The text of the line that sums up what the bars leave out, such as "+ 1 categories". It is
    // empty both when the section is missing and when the section has no such line.
    static QString remainder(QWidget* section)
    {
        auto* label = section ? section->findChild<QLabel*>(QStringLiteral("remainder")) : nullptr;
        return label ? label->text() : QString();
    }
    // Relies on each footer item holding a label named "value", and keeps the items in widget
    // order, which the comparisons depend on.
    static QStringList footerValues(QWidget* view)
    {
        QStringList out;
        for (QWidget* item : view->findChildren<QWidget*>(QStringLiteral("footerItem")))
            out << item->findChild<QLabel*>(QStringLiteral("value"))->text();
        return out;
    }
};

} // namespace

TEST_F(StatisticsViewTest, AnEmptyLibraryShowsOnlyTheHeaderAndTheEmptyState)
{
    StatisticsView view(*libraryRows);
    showUpToDate(view);
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("emptyState")));
    EXPECT_TRUE(view.findChildren<StatCard*>().isEmpty());
    EXPECT_FALSE(section(&view, QStringLiteral("typeSection")));
    EXPECT_TRUE(footerValues(&view).isEmpty());
    QStringList texts;
    // Gathers the texts of all labels because these are checked by content and not by object name.
    for (QLabel* l : view.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Library overview")));
    EXPECT_TRUE(texts.contains(QStringLiteral("No prompts to display statistics")));
    // The subtitle belongs to a filled library, so it must be missing here while the title stays.
    EXPECT_FALSE(texts.contains(QStringLiteral("Complete library statistics")));
}

TEST_F(StatisticsViewTest, AKnownLibraryFillsEverySection)
{
    // Nine prompts in nine categories, cat0 to cat8. The first seven come from App 0 to App 6 and
    // the last two from "Unknown". Only the first has uses, 1500, and only the second and third
    // are rated, with 4 and 5.
    for (int i = 0; i < 9; ++i) {
        PromptItem p = prompt(QStringLiteral("cat%1").arg(i), i < 7 ? QStringLiteral("App %1").arg(i) : QStringLiteral("Unknown"),
            i == 0 ? 1500 : 0, i == 1 ? 4 : (i == 2 ? 5 : 0));
        // Three prompts are favourites, but the first of them is also archived, so the Favorites
        // card is expected to show 2.
        p.isFavorite = i < 3;
        p.isArchived = i == 0;
        if (i == 3)
            p.captureTypeRaw = QStringLiteral("screenshot");
        insert(p);
    }
    // A tenth prompt repeats cat0 and App 0, which gives both lists one clear leader: 2 of 10, or
    // 20%.
    insert(prompt(QStringLiteral("cat0"), QStringLiteral("App 0")));
    StatisticsView view(*libraryRows);
    showUpToDate(view);

    // The prompt stored as a screenshot has no image path, so "With screenshots" stays at 0
    // although the type section below counts one screenshot.
    EXPECT_EQ(cardValues(&view), (QStringList{"Prompts=10", "With screenshots=0", "Favorites=2", "Uses=1,500"}));
    // A type without prompts still gets its row, with 0 and 0%.
    EXPECT_EQ(rows(section(&view, QStringLiteral("typeSection"))),
        (QStringList{"Text 9 90%", "Text + Photo 0 0%", "Screenshots 1 10%"}));
    const QStringList categories = rows(section(&view, QStringLiteral("categorySection")));
    // Nine categories exist and eight bars are shown, so the remainder line stands for the ninth.
    ASSERT_EQ(categories.size(), 8);
    EXPECT_TRUE(categories.first().endsWith(QStringLiteral(" 2 20%"))) << categories.first().toStdString();
    EXPECT_EQ(remainder(section(&view, QStringLiteral("categorySection"))), QStringLiteral("+ 1 categories"));
    const QStringList sources = rows(section(&view, QStringLiteral("sourceSection")));
    // "Unknown" is not counted as a source: seven named apps remain, six get a bar and one goes
    // into the remainder. The percentages are still shares of all ten prompts, so App 0 has 2 of
    // 10.
    ASSERT_EQ(sources.size(), 6);
    EXPECT_EQ(sources.first(), QStringLiteral("App 0 2 20%"));
    EXPECT_EQ(remainder(section(&view, QStringLiteral("sourceSection"))), QStringLiteral("+ 1 sources"));
    // The rating is the mean of the rated prompts alone, (4 + 5) / 2 = 4.5; with the eight unrated
    // ones included it would be 0.9. The last value matches the nine categories.
    EXPECT_EQ(footerValues(&view), (QStringList{"5 Mar 2025", "5 Mar 2025", "4.5", "9"}));
}

TEST_F(StatisticsViewTest, NoSourceSectionWhenEverySourceIsUnknown)
{
    insert(prompt(QStringLiteral("code"), QStringLiteral("Unknown")));
    StatisticsView view(*libraryRows);
    showUpToDate(view);
    EXPECT_TRUE(section(&view, QStringLiteral("typeSection")));
    EXPECT_TRUE(section(&view, QStringLiteral("categorySection")));
    // The prompt still counts in the type and category sections; only the source section has
    // nothing to show and is left out.
    EXPECT_FALSE(section(&view, QStringLiteral("sourceSection")));
    EXPECT_EQ(footerValues(&view).size(), 4);
}

TEST_F(StatisticsViewTest, FollowsCapturesDeletesAndRestoresWhileOpen)
{
    // The view is opened on an empty library, so the first insert below also has to replace the
    // empty state with the cards.
    StatisticsView view(*libraryRows);
    showUpToDate(view);
    ASSERT_TRUE(view.findChild<QWidget*>(QStringLiteral("emptyState")));

    // A capture.
    const PromptItem first = prompt(QStringLiteral("code"), QStringLiteral("Editor"), 3);
    insert(first);
    // The insert returns before the view has new figures, so the test waits for the count. The
    // widgets are read only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.statistics().promptCount == 1; }));
    EXPECT_EQ(cardValues(&view).first(), QStringLiteral("Prompts=1"));
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("emptyState")));

    insert(prompt(QStringLiteral("travel"), QStringLiteral("Browser"), 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.statistics().promptCount == 2; }));
    // The uses of both prompts add up: 3 + 4 = 7.
    EXPECT_EQ(cardValues(&view).last(), QStringLiteral("Uses=7"));

    // A delete.
    ASSERT_TRUE(context().deletePrompts({first.id}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.statistics().promptCount == 1; }));
    // With the first prompt gone, its source must disappear and the other one rises from half to
    // the whole.
    EXPECT_EQ(rows(section(&view, QStringLiteral("sourceSection"))), QStringList{"Browser 1 100%"});

    // A restore replaces the whole library in one transaction.
    ASSERT_TRUE(context().transaction([&] {
        // The ids are read inside the transaction, so the delete covers exactly what the library
        // holds at that moment.
        const auto all = context().fetchAllPrompts();
        QList<QUuid> ids;
        for (const PromptItem& p : *all)
            ids << p.id;
        if (!context().deletePrompts(ids))
            return false;
        for (int i = 0; i < 3; ++i) {
            if (!context().insertPrompt(prompt(QStringLiteral("food"), QStringLiteral("Notes"))))
                return false;
        }
        return true;
    }));
    // The library goes from one prompt to three, so the count alone tells the restored state from
    // the old one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.statistics().promptCount == 3; }));
    EXPECT_EQ(rows(section(&view, QStringLiteral("sourceSection"))), QStringList{"Notes 3 100%"});
}

TEST_F(StatisticsViewTest, TheLanguageSwitchesAtOnce)
{
    insert(prompt(QStringLiteral("code"), QStringLiteral("Editor")));
    StatisticsView view(*libraryRows);
    showUpToDate(view);
    // Only the setting is written and nothing is called on the view: it has to notice the change
    // by itself while open.
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("ru"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardValues(&view).first() == QStringLiteral("Промпты=1"); }))
        << cardValues(&view).join(", ").toStdString();
    // Only the start of the date is compared, as the rest of its form depends on the locale data.
    EXPECT_TRUE(footerValues(&view).first().startsWith(QStringLiteral("5 мар")));
}

TEST_F(StatisticsViewTest, BarsFollowTheWidthAndCardsReflow)
{
    // One prompt goes to "code" and three to "travel", which gives bars in the ratio 1 to 3.
    for (int i = 0; i < 4; ++i)
        insert(prompt(i == 0 ? QStringLiteral("code") : QStringLiteral("travel"), QStringLiteral("Editor")));
    StatisticsView view(*libraryRows);
    showUpToDate(view);
    // Column counts and track widths mean something only once the window is exposed and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* grid = view.findChild<StatCardGrid*>();
    ASSERT_TRUE(grid);
    // Four cards whose titles fit four to a row at this width, else two rows of two.
    EXPECT_EQ(4 % grid->columnCount(grid->width()), 0);
    const QList<StatBarRow*> bars = section(&view, QStringLiteral("categorySection"))->findChildren<StatBarRow*>();
    ASSERT_EQ(bars.size(), 2);
    // travel (3) fills the track, code (1) a third of it.
    EXPECT_NEAR(bars[0]->fillLength(), bars[0]->trackRect().width(), 0.01);
    // Bars are scaled to the largest count and not to the total, so 1 of 4 prompts fills a third
    // of the track and not a quarter.
    EXPECT_NEAR(bars[1]->fillLength(), bars[1]->trackRect().width() / 3, 0.01);

    // Kept from before the resize, because the layout adjusts the tracks in a later turn and the
    // wait below needs the old width to compare with.
    const double wide = bars[0]->trackRect().width();
    view.resize(520, 520);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bars[0]->trackRect().width() < wide; }));
    EXPECT_NEAR(bars[0]->fillLength(), bars[0]->trackRect().width(), 0.01);
    EXPECT_LE(grid->columnCount(grid->width()), 2);
    // The small bar keeps a minimum length of 8 however narrow the track gets.
    EXPECT_GE(bars[1]->fillLength(), 8);
}

TEST_F(StatisticsViewTest, TheShellMakesTheWindowOnceOverTheStore)
{
    ShellWindowActions actions(nullptr);
    // The shell builds its own rows source over this store; the fixture's libraryRows plays no
    // part in this test.
    actions.setStoreContainer(store.get());
    ASSERT_TRUE(actions.libraryRows());
    EXPECT_FALSE(actions.libraryRows()->hasRows()); // nothing read before a window asks
    actions.openStatistics();
    SecondaryWindow* window = actions.statisticsWindow();
    ASSERT_TRUE(window);
    auto* view = qobject_cast<StatisticsView*>(window->content());
    ASSERT_TRUE(view);
    // A second request must reuse the window and its content, so both pointers are compared with
    // the first ones.
    actions.openStatistics();
    EXPECT_EQ(actions.statisticsWindow(), window);
    EXPECT_EQ(window->content(), view);
    // The prompt goes in after the window is open, which shows that the shell's rows source is
    // connected to the store's changes.
    insert(prompt(QStringLiteral("code"), QStringLiteral("Editor")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->statistics().promptCount == 1; }));
}

// At the window's default size every card shows its whole title, in every
// interface language.
TEST_F(StatisticsViewTest, CardTitlesFitInEveryLanguage)
{
    // One prompt is needed because an empty library has no cards to measure.
    insert(prompt(QStringLiteral("code"), QStringLiteral("Editor")));
    StatisticsView view(*libraryRows);
    view.resize(640, 520);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The fixture starts in English, so beginning with "ru" makes the first step a real change
    // too.
    for (const char* language : {"ru", "en", "de", "fr", "es", "it"}) {
        UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QString::fromLatin1(language));
        // Waits until the first card carries the title of the new language, since widths and texts
        // read earlier could still belong to the previous one.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QList<StatCard*> cards = view.findChildren<StatCard*>();
            return !cards.isEmpty() && cards.first()->title() == L10n::text(QStringLiteral("prompts"),
                                                                             *appLanguageFromRaw(language));
        })) << language;
        // Lets pending layout work run, so that the widths below go with the new titles.
        QCoreApplication::processEvents();
        for (StatCard* card : view.findChildren<StatCard*>()) {
            const qreal needed = QFontMetricsF(UiText::font(11, QFont::Medium)).horizontalAdvance(card->title());
            // The title has the card's width less 14 on either side and a further 22. A card 200
            // wide leaves 200 - 28 - 22 = 150, and the title's advance must not exceed that.
            EXPECT_GE(card->width() - 2 * 14 - 22, needed) << language << ": " << card->title().toStdString();
        }
    }
}

TEST_F(StatisticsViewTest, AHiddenViewComputesNothingAndCatchesUpWhenShown)
{
    insert(prompt(QStringLiteral("code"), QStringLiteral("Editor")));
    StatisticsView view(*libraryRows);
    // Never shown: the rows are not even read.
    insert(prompt(QStringLiteral("code"), QStringLiteral("Editor")));
    // Gives the view a chance to react to the insert, so that the checks below would notice work
    // done while it is hidden.
    QCoreApplication::processEvents();
    EXPECT_FALSE(libraryRows->hasRows());
    EXPECT_FALSE(view.isCurrent());
    EXPECT_EQ(view.statistics().promptCount, 0);

    showUpToDate(view);
    EXPECT_EQ(view.statistics().promptCount, 2);

    // Hidden (the window is kept): the rows follow the store, the figures do not.
    view.hide();
    insert(prompt(QStringLiteral("travel"), QStringLiteral("Browser"), 5));
    // Waiting for the rows first proves that the change has arrived; otherwise the unchanged
    // figures below might only mean that it was still on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return libraryRows->records().size() == 3; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isCurrent());
    EXPECT_EQ(view.statistics().promptCount, 2);
    // The cards have to agree with the old figures, not just the statistics object.
    EXPECT_EQ(cardValues(&view).first(), QStringLiteral("Prompts=2"));

    // Shown again: the figures of the rows as they are now.
    showUpToDate(view);
    EXPECT_EQ(view.statistics().promptCount, 3);
    // The first two prompts have no uses, so the total comes from the third alone.
    EXPECT_EQ(view.statistics().totalUses, 5);
}

TEST_F(StatisticsViewTest, FiguresFromTheRowsEqualThoseOfTheWholeStore)
{
    // Every field the figures read, with the edge values: archived
    // favourites, an empty image path, an unknown stored type, the
    // "Unknown" source, ties in the counts, unrated prompts.
    struct Case {
        const char* category;
        const char* source;
        const char* type;
        bool favorite;
        bool archived;
        int clicks;
        int rating;
        // Three states occur in the table: no path, an empty path and a real one. The optional
        // keeps the first two apart.
        std::optional<QString> image;
        // Counted back from 5 March 2025, so each case has its own date and the oldest lies 400
        // days earlier.
        int daysAgo;
    };
    // "code" and "Code", and "Terminal" and "terminal", differ only in case, and the last row has
    // neither category nor source. Both ways of computing have to treat such values alike.
    const Case cases[] = {
        {"code", "Terminal", "text", true, false, 3, 5, std::nullopt, 0},
        {"code", "Terminal", "text", true, true, 0, 0, std::nullopt, 1},
        {"travel", "Browser", "screenshot", false, false, 7, 2, QStringLiteral("a.jpg"), 2},
        {"travel", "Unknown", "textWithScreenshot", false, true, 1, 0, QString(), 3},
        {"food", "Notes", "somethingElse", true, false, 0, 4, std::nullopt, 400},
        {"Code", "terminal", "text", false, false, 2, 0, std::nullopt, 5},
        {"", "", "text", false, false, 0, 1, std::nullopt, 6},
    };
    int n = 0;
    for (const Case& c : cases) {
        PromptItem p = prompt(QString::fromUtf8(c.category), QString::fromUtf8(c.source), c.clicks, c.rating);
        p.captureTypeRaw = QString::fromUtf8(c.type);
        p.isFavorite = c.favorite;
        p.isArchived = c.archived;
        p.imageFilePath = c.image;
        p.createdAt = QDateTime(QDate(2025, 3, 5), QTime(12, 0)).addDays(-c.daysAgo);
        insert(p);
        ++n;
        // Each growing library in turn.
        libraryRows->request();
        // The rows arrive later than the request, so the comparison waits until they hold just as
        // many records as were inserted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return libraryRows->records().size() == n; }, 10000)) << n;
        // One side is computed from prompts fetched from the store, the other from the slimmer
        // records of the rows source. The step number is printed with each mismatch and tells
        // which added case caused it.
        const LibraryStatistics fromStore = LibraryStatistics::compute(*context().fetchAllPrompts());
        const LibraryStatistics fromRows = LibraryStatistics::compute(libraryRows->records());
        EXPECT_EQ(fromRows.promptCount, fromStore.promptCount) << n;
        EXPECT_EQ(fromRows.withScreenshotCount, fromStore.withScreenshotCount) << n;
        EXPECT_EQ(fromRows.favoriteCount, fromStore.favoriteCount) << n;
        EXPECT_EQ(fromRows.totalUses, fromStore.totalUses) << n;
        EXPECT_EQ(fromRows.totalCategories, fromStore.totalCategories) << n;
        EXPECT_EQ(fromRows.typeCounts, fromStore.typeCounts) << n;
        EXPECT_EQ(fromRows.categoryCounts, fromStore.categoryCounts) << n;
        EXPECT_EQ(fromRows.sourceCounts, fromStore.sourceCounts) << n;
        EXPECT_EQ(fromRows.oldest, fromStore.oldest) << n;
        EXPECT_EQ(fromRows.newest, fromStore.newest) << n;
        EXPECT_EQ(fromRows.averageRating, fromStore.averageRating) << n;
    }
    // The known answer of the whole library, so both cannot be wrong alike.
    const LibraryStatistics all = LibraryStatistics::compute(libraryRows->records());
    EXPECT_EQ(all.promptCount, 7);
    // One is the prompt with "a.jpg", the other the textWithScreenshot prompt with the empty path.
    EXPECT_EQ(all.withScreenshotCount, 2);
    // Three cases are marked as favourites, and the archived one does not count.
    EXPECT_EQ(all.favoriteCount, 2);
    // 3 + 0 + 7 + 1 + 0 + 2 + 0 = 13, so the archived prompt's single use is included.
    EXPECT_EQ(all.totalUses, 13);
    // Four cases are stored as "text"; the unknown "somethingElse" is counted as text as well,
    // which makes five.
    EXPECT_EQ(all.typeCounts, (QList<StatTypeRow>{{PromptCaptureType::text, 5},
                                                  {PromptCaptureType::textWithScreenshot, 1},
                                                  {PromptCaptureType::screenshot, 1}}));
}

TEST_F(StatisticsViewTest, RowsThatChangeWhileTheFiguresAreMadeGiveTheFiguresOfTheNewRows)
{
    // More rows than one slice takes, so the figures take several turns.
    const qsizetype count = StatisticsView::kSliceRows * 2 + 10;
    ASSERT_TRUE(context().transaction([&] {
        for (qsizetype i = 0; i < count; ++i) {
            // Spreads the prompts over seven categories and three sources, so that figures mixed
            // from different states would show in the counts.
            if (!context().insertPrompt(prompt(QStringLiteral("c%1").arg(i % 7), QStringLiteral("s%1").arg(i % 3))))
                return false;
        }
        return true;
    }));
    StatisticsView view(*libraryRows);
    showUpToDate(view);
    EXPECT_EQ(view.statistics().promptCount, count);
    EXPECT_EQ(view.statistics().favoriteCount, 0);

    // Flips the favourite flag through the rows source, naming the changed id. The prompt is
    // fetched anew inside the write, so other fields keep their stored values, and a missing
    // prompt makes the write fail.
    const auto toggle = [&](const QUuid& id) {
        return libraryRows->rows().write({id}, [&] {
            std::optional<PromptItem> p = context().fetchPrompt(id);
            if (!p)
                return false;
            p->isFavorite = !p->isFavorite;
            return context().updatePrompt(*p);
        });
    };
    // The second change lands after the first slice of the figures the
    // first one started; the third after the figures were hidden half-made.
    ASSERT_TRUE(toggle(libraryRows->records().at(0).id));
    // Once the view is no longer current, the first change has reached it and its figures are due
    // to be made again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isCurrent(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(toggle(libraryRows->records().at(1).id));
    QCoreApplication::processEvents();
    view.hide();
    ASSERT_TRUE(toggle(libraryRows->records().at(2).id));
    QCoreApplication::processEvents();
    // The view is hidden with work still outstanding, so it must not claim to be current.
    EXPECT_FALSE(view.isCurrent());

    showUpToDate(view);
    // Three different prompts were switched on, starting from none. A lower number would mean that
    // some slice still came from older rows.
    EXPECT_EQ(view.statistics().favoriteCount, 3);
    // The sliced result is checked against one computed in a single pass over the same rows.
    EXPECT_EQ(view.statistics().categoryCounts, LibraryStatistics::compute(libraryRows->records()).categoryCounts);
    EXPECT_EQ(view.statistics().promptCount, count);
}

TEST(StatBarRowTest, TheCountIsNeverCutAndTheBarGivesWay)
{
    // Measures with the font the count is expected to be drawn in; with another font the widths
    // below would not match.
    const QFontMetricsF metrics(UiText::font(12, QFont::DemiBold));
    double previousTrack = 0;
    // The counts rise, so a text too wide for the fixed box is also wider than the one before it,
    // and the track has to shrink at each such step.
    for (const qint64 count : {7LL, 42LL, 1234LL, 10000LL, 100000LL, 12345678LL}) {
        StatBarRow row(QStringLiteral("doc.text"), QStringLiteral("Text"), count, count, QStringLiteral("100%"),
            Qt::blue);
        row.resize(420, 26);
        const QString text = LibraryStatistics::countText(count);
        SCOPED_TRACE(text.toStdString());
        // Rounded up to a whole unit, as the row is expected to do, so that a fraction of a glyph
        // is not cut off.
        const double needed = std::ceil(metrics.horizontalAdvance(text));
        EXPECT_EQ(row.countText(), text);
        // The drawn box is the fixed 34 unless the text needs more.
        EXPECT_DOUBLE_EQ(row.countRect().width(), std::max(34.0, needed));
        EXPECT_GE(row.countRect().left(), row.trackRect().right());
        // To the right of the count there must be room for 10 and then 36. In a row 420 wide the
        // box may therefore end at 374 at most, plus half a unit for rounding.
        EXPECT_LE(row.countRect().right() + 10 + 36, row.width() + 0.5);
        // The first pass has no earlier track to compare with.
        if (previousTrack > 0) {
            // While the count fits the fixed box the track keeps its width; beyond that the extra
            // room is taken from the track.
            if (needed > 34)
                EXPECT_LT(row.trackRect().width(), previousTrack);
            else
                EXPECT_DOUBLE_EQ(row.trackRect().width(), previousTrack);
        }
        previousTrack = row.trackRect().width();
    }
    // Makes sure the loop really met a count wider than 34. Without this, a narrow font would
    // leave the shrinking case untested unnoticed.
    EXPECT_GT(std::ceil(metrics.horizontalAdvance(LibraryStatistics::countText(100000))), 34);
}
