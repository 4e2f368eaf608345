#include "core/l10n/L10n.h"
#include "core/settings/AppLanguage.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "ui/statistics/StatBarRow.h"
#include "ui/statistics/StatCard.h"
#include "ui/statistics/StatCardGrid.h"
#include "ui/statistics/StatisticsView.h"
#include "ui/settings/UiText.h"
#include "ui/windows/ShellWindowActions.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

PromptItem prompt(const QString& category, const QString& source, int clicks = 0, int rating = 0)
{
    PromptItem p;
    p.id = QUuid::createUuid();
    p.title = QStringLiteral("t");
    p.category = category;
    p.sourceApp = source;
    p.clickCount = clicks;
    p.rating = rating;
    p.createdAt = QDateTime(QDate(2025, 3, 5), QTime(12, 0));
    return p;
}

class StatisticsViewTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> store;

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
        QString error;
        store = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
        ASSERT_TRUE(store) << error.toStdString();
    }
    void TearDown() override
    {
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
        QLocale::setDefault(QLocale::system());
    }

    ModelContext& context() { return store->mainContext(); }

    void insert(const PromptItem& p) { ASSERT_TRUE(context().insertPrompt(p)) << context().lastError().toStdString(); }

    static QStringList cardValues(QWidget* view)
    {
        QStringList values;
        for (StatCard* card : view->findChildren<StatCard*>())
            values << card->title() + QLatin1Char('=') + card->valueText();
        return values;
    }
    static QWidget* section(QWidget* view, const QString& name) { return view->findChild<QWidget*>(name); }
    static QStringList rows(QWidget* section)
    {
        QStringList out;
        if (!section)
            return out;
        for (StatBarRow* row : section->findChildren<StatBarRow*>())
            out << row->label() + QLatin1Char(' ') + QString::number(row->count()) + QLatin1Char(' ') + row->percentText();
        return out;
    }
    static QString remainder(QWidget* section)
    {
        auto* label = section ? section->findChild<QLabel*>(QStringLiteral("remainder")) : nullptr;
        return label ? label->text() : QString();
    }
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
    StatisticsView view(context(), store.get());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("emptyState")));
    EXPECT_TRUE(view.findChildren<StatCard*>().isEmpty());
    EXPECT_FALSE(section(&view, QStringLiteral("typeSection")));
    EXPECT_TRUE(footerValues(&view).isEmpty());
    QStringList texts;
    for (QLabel* l : view.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Library overview")));
    EXPECT_TRUE(texts.contains(QStringLiteral("No prompts to display statistics")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Complete library statistics")));
}

TEST_F(StatisticsViewTest, AKnownLibraryFillsEverySection)
{
    for (int i = 0; i < 9; ++i) {
        PromptItem p = prompt(QStringLiteral("cat%1").arg(i), i < 7 ? QStringLiteral("App %1").arg(i) : QStringLiteral("Unknown"),
            i == 0 ? 1500 : 0, i == 1 ? 4 : (i == 2 ? 5 : 0));
        p.isFavorite = i < 3;
        p.isArchived = i == 0;
        if (i == 3)
            p.captureTypeRaw = QStringLiteral("screenshot");
        insert(p);
    }
    insert(prompt(QStringLiteral("cat0"), QStringLiteral("App 0")));
    StatisticsView view(context(), store.get());

    EXPECT_EQ(cardValues(&view), (QStringList{"Prompts=10", "With screenshots=0", "Favorites=2", "Uses=1,500"}));
    EXPECT_EQ(rows(section(&view, QStringLiteral("typeSection"))),
        (QStringList{"Text 9 90%", "Text + Photo 0 0%", "Screenshots 1 10%"}));
    const QStringList categories = rows(section(&view, QStringLiteral("categorySection")));
    ASSERT_EQ(categories.size(), 8);
    EXPECT_TRUE(categories.first().endsWith(QStringLiteral(" 2 20%"))) << categories.first().toStdString();
    EXPECT_EQ(remainder(section(&view, QStringLiteral("categorySection"))), QStringLiteral("+ 1 categories"));
    const QStringList sources = rows(section(&view, QStringLiteral("sourceSection")));
    ASSERT_EQ(sources.size(), 6);
    EXPECT_EQ(sources.first(), QStringLiteral("App 0 2 20%"));
    EXPECT_EQ(remainder(section(&view, QStringLiteral("sourceSection"))), QStringLiteral("+ 1 sources"));
    EXPECT_EQ(footerValues(&view), (QStringList{"5 Mar 2025", "5 Mar 2025", "4.5", "9"}));
}

TEST_F(StatisticsViewTest, NoSourceSectionWhenEverySourceIsUnknown)
{
    insert(prompt(QStringLiteral("code"), QStringLiteral("Unknown")));
    StatisticsView view(context(), store.get());
    EXPECT_TRUE(section(&view, QStringLiteral("typeSection")));
    EXPECT_TRUE(section(&view, QStringLiteral("categorySection")));
    EXPECT_FALSE(section(&view, QStringLiteral("sourceSection")));
    EXPECT_EQ(footerValues(&view).size(), 4);
}

TEST_F(StatisticsViewTest, FollowsCapturesDeletesAndRestoresWhileOpen)
{
    StatisticsView view(context(), store.get());
    view.resize(640, 520);
    view.show();
    ASSERT_TRUE(view.findChild<QWidget*>(QStringLiteral("emptyState")));

    // A capture.
    const PromptItem first = prompt(QStringLiteral("code"), QStringLiteral("Editor"), 3);
    insert(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.statistics().promptCount == 1; }));
    EXPECT_EQ(cardValues(&view).first(), QStringLiteral("Prompts=1"));
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("emptyState")));

    insert(prompt(QStringLiteral("travel"), QStringLiteral("Browser"), 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.statistics().promptCount == 2; }));
    EXPECT_EQ(cardValues(&view).last(), QStringLiteral("Uses=7"));

    // A delete.
    ASSERT_TRUE(context().deletePrompts({first.id}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.statistics().promptCount == 1; }));
    EXPECT_EQ(rows(section(&view, QStringLiteral("sourceSection"))), QStringList{"Browser 1 100%"});

    // A restore replaces the whole library in one transaction.
    ASSERT_TRUE(context().transaction([&] {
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.statistics().promptCount == 3; }));
    EXPECT_EQ(rows(section(&view, QStringLiteral("sourceSection"))), QStringList{"Notes 3 100%"});
}

TEST_F(StatisticsViewTest, TheLanguageSwitchesAtOnce)
{
    insert(prompt(QStringLiteral("code"), QStringLiteral("Editor")));
    StatisticsView view(context(), store.get());
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("ru"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardValues(&view).first() == QStringLiteral("Промпты=1"); }))
        << cardValues(&view).join(", ").toStdString();
    EXPECT_TRUE(footerValues(&view).first().startsWith(QStringLiteral("5 мар")));
}

TEST_F(StatisticsViewTest, BarsFollowTheWidthAndCardsReflow)
{
    for (int i = 0; i < 4; ++i)
        insert(prompt(i == 0 ? QStringLiteral("code") : QStringLiteral("travel"), QStringLiteral("Editor")));
    StatisticsView view(context(), store.get());
    view.resize(640, 520);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* grid = view.findChild<StatCardGrid*>();
    ASSERT_TRUE(grid);
    // Four cards whose titles fit four to a row at this width, else two rows of two.
    EXPECT_EQ(4 % grid->columnCount(grid->width()), 0);
    const QList<StatBarRow*> bars = section(&view, QStringLiteral("categorySection"))->findChildren<StatBarRow*>();
    ASSERT_EQ(bars.size(), 2);
    // travel (3) fills the track, code (1) a third of it.
    EXPECT_NEAR(bars[0]->fillLength(), bars[0]->trackRect().width(), 0.01);
    EXPECT_NEAR(bars[1]->fillLength(), bars[1]->trackRect().width() / 3, 0.01);

    const double wide = bars[0]->trackRect().width();
    view.resize(520, 520);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bars[0]->trackRect().width() < wide; }));
    EXPECT_NEAR(bars[0]->fillLength(), bars[0]->trackRect().width(), 0.01);
    EXPECT_LE(grid->columnCount(grid->width()), 2);
    EXPECT_GE(bars[1]->fillLength(), 8);
}

TEST_F(StatisticsViewTest, TheShellMakesTheWindowOnceOverTheStore)
{
    ShellWindowActions actions(nullptr);
    actions.setStoreContainer(store.get());
    actions.openStatistics();
    SecondaryWindow* window = actions.statisticsWindow();
    ASSERT_TRUE(window);
    auto* view = qobject_cast<StatisticsView*>(window->content());
    ASSERT_TRUE(view);
    actions.openStatistics();
    EXPECT_EQ(actions.statisticsWindow(), window);
    EXPECT_EQ(window->content(), view);
    insert(prompt(QStringLiteral("code"), QStringLiteral("Editor")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->statistics().promptCount == 1; }));
}

// At the window's default size every card shows its whole title, in every
// interface language.
TEST_F(StatisticsViewTest, CardTitlesFitInEveryLanguage)
{
    insert(prompt(QStringLiteral("code"), QStringLiteral("Editor")));
    StatisticsView view(context(), store.get());
    view.resize(640, 520);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const char* language : {"ru", "en", "de", "fr", "es", "it"}) {
        UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QString::fromLatin1(language));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QList<StatCard*> cards = view.findChildren<StatCard*>();
            return !cards.isEmpty() && cards.first()->title() == L10n::text(QStringLiteral("prompts"),
                                                                             *appLanguageFromRaw(language));
        })) << language;
        QCoreApplication::processEvents();
        for (StatCard* card : view.findChildren<StatCard*>()) {
            const qreal needed = QFontMetricsF(UiText::font(11, QFont::Medium)).horizontalAdvance(card->title());
            EXPECT_GE(card->width() - 2 * 14 - 22, needed) << language << ": " << card->title().toStdString();
        }
    }
}
