// Renders the tags window in its main states and checks what the pictures
// show. With KESTRUM_RENDER_DIR set, the pictures are also written there
// (the project keeps them under docs/images).
#include "core/l10n/TagColorManager.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "ui/tags/AllTagsFilterRow.h"
#include "ui/tags/AllTagsView.h"
#include "ui/tags/ColorSwatch.h"
#include "ui/tags/FilterChipButton.h"
#include "ui/tags/TagBadge.h"
#include "ui/tags/TagBadgeColorPicker.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Fills a store with twenty tags and opens the tags view directly, without the shell. Settings go
// to a file in the temporary directory and not to the shared defaults, so nothing has to be undone
// afterwards.
class AllTagsRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        store = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
        ASSERT_TRUE(store) << error.toStdString();
        // Both lists are matched by index: names[i] and russian[i] are the same tag, so a name
        // added to one needs its partner at the same place in the other.
        const QStringList names{"design", "swift", "python", "travel", "recipes", "marketing", "ux",
                                "interview", "email", "sql", "refactoring", "docker", "poetry", "budget",
                                "kotlin", "translation", "summary", "api", "regex", "photography"};
        const QStringList russian{"дизайн", "swift", "python", "путешествия", "рецепты", "маркетинг", "ux",
                                  "интервью", "почта", "sql", "рефакторинг", "docker", "поэзия", "бюджет",
                                  "kotlin", "перевод", "резюме", "api", "regex", "фотография"};
        for (int i = 0; i < names.size(); ++i) {
            // Earlier names on more prompts.
            for (int k = 0; k < names.size() - i; k += 3) {
                // The step of 3 gives tag i one prompt for every started group of three in 20 - i.
                // "design" (i = 0) gets 7 and "photography" (i = 19) gets 1.
                PromptItem p;
                p.id = QUuid::createUuid();
                p.title = "p";
                p.category = i % 2 ? "code" : "writing";
                // Tags whose index is divisible by 3 come from Mail, for example "design",
                // "travel" and "ux"; the others come from Firefox. The expected list of the filter
                // test follows from this.
                p.sourceApp = i % 3 ? "Firefox" : "Mail";
                p.createdAt = QDateTime::currentDateTimeUtc();
                p.tagsRelation.append(TagEntity(QUuid::createUuid(), names[i],
                                                {{"en", names[i]}, {"ru", russian[i]}}, p.createdAt, QString()));
                // The tag's name is written to the plain storage field too, next to the relation,
                // so both describe the same tag.
                p.tagsStorage = names[i];
                ASSERT_TRUE(store->mainContext().insertPrompt(p));
            }
        }
        // Only these three tags get a colour. "python" is left without one for the comparison with
        // the accent blue.
        TagColorManager::setColor("FF3B30", "swift", defaults);
        TagColorManager::setColor("34C759", "travel", defaults);
        TagColorManager::setColor("AF52DE", "design", defaults);
    }

    // Returns a view that is shown, has finished its first page and has visible badges, so a test
    // can grab it straight away. The rows source is made on the first call and stays with the
    // fixture, because the view refers to it.
    std::unique_ptr<AllTagsView> open(AppLanguage language)
    {
        if (!rows)
            rows = std::make_unique<LibraryRowsSource>(store->mainContext(), store.get(), defaults);
        auto view = std::make_unique<AllTagsView>(store->mainContext(), defaults, *rows, language);
        view->resize(900, 650);
        view->show();
        // EXPECT is used here because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The filters' choices come with the library's rows.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return view->gridState() != AllTagsView::GridState::loading && rows->hasRows(); }));
        waitForBadges(*view);
        return view;
    }

    // A page's badges show over a few turns.
    static void waitForBadges(const AllTagsView& view)
    {
        // all_of is true for an empty list, so a page without badges passes at once.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QList<TagBadge*> badges = view.badges();
            return std::all_of(badges.cbegin(), badges.cend(), [](const TagBadge* b) { return b->isVisible(); });
        }));
        QCoreApplication::processEvents();
    }

    static void save(const QImage& image, const QString& name)
    {
        // Without the variable nothing is written, and the tests only check the pictures in
        // memory.
        const QString target = qEnvironmentVariable("KESTRUM_RENDER_DIR");
        if (target.isEmpty())
            return;
        QDir().mkpath(target);
        EXPECT_TRUE(image.save(QDir(target).filePath(name)));
    }

    // The badge's centre line, a little in from its left end: its tint.
    static QColor tintOf(TagBadge* badge, const QImage& image, const QWidget* root)
    {
        // The point is taken 3 from the left edge at half the height and moved from the badge's
        // own coordinates to those of the grabbed widget.
        const QPoint at = badge->mapTo(root, QPoint(3, badge->height() / 2));
        // The image is measured in device pixels: at a ratio of 2 the point (10, 8) is the pixel
        // (20, 16).
        return image.pixelColor(at * image.devicePixelRatio());
    }

    QTemporaryDir dir;
    // Built from a path inside dir, so dir has to be declared before it.
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    std::unique_ptr<AppModelContainer> store;
    // Declared after the store, and so destroyed before it, because it works on the store's
    // context.
    std::unique_ptr<LibraryRowsSource> rows;
};

} // namespace

TEST_F(AllTagsRenderTest, FullWindow)
{
    auto view = open(AppLanguage::en);
    const QImage image = view->grab().toImage();
    // Dividing by the pixel ratio brings the picture back to the size that open() asked for,
    // whatever the screen's scale.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(900, 650));
    ASSERT_EQ(view->badges().size(), 20);
    // A coloured tag is drawn on a wash of its own colour, an uncoloured one
    // on a wash of the accent blue.
    const QColor swift = tintOf(view->badge("swift"), image, view.get());
    // The wash is a mixed colour, so only the order of the channels is checked and no exact value.
    EXPECT_GT(swift.red(), swift.blue());
    const QColor travel = tintOf(view->badge("travel"), image, view.get());
    EXPECT_GT(travel.green(), travel.red());
    const QColor python = tintOf(view->badge("python"), image, view.get());
    EXPECT_GT(python.blue(), python.red());
    // Badges wrap inside the window's width.
    for (TagBadge* b : view->badges())
        EXPECT_LE(b->mapTo(view.get(), QPoint(b->width(), 0)).x(), 900 - 20);
    save(image, "tags-window.png");
}

TEST_F(AllTagsRenderTest, Filtered)
{
    auto view = open(AppLanguage::en);
    view->searchField()->setText("r");
    // buildMenu gets no parent, so the caller owns the menu and the unique_ptr deletes it. The
    // menu is never shown; triggering its action is enough to choose the source.
    std::unique_ptr<QMenu> menu(view->filterRow()->sourceMenu()->buildMenu(nullptr));
    for (QAction* a : menu->actions()) {
        if (a->text() == "Firefox")
            a->trigger();
    }
    // The search is applied some time after the text is set, so the badges are read only when it
    // is no longer pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().isSearchPending(); }));
    waitForBadges(*view);
    // Tags with an "r" that also occur in Firefox. "travel", "poetry", "translation" and "regex"
    // contain the letter but come from Mail, so they drop out.
    const QStringList expected{"docker", "interview", "marketing", "photography", "recipes", "refactoring", "summary"};
    QStringList shown;
    for (TagBadge* b : view->badges())
        shown.append(b->entry().display);
    // Both lists are sorted because this test is about which tags remain and not about their
    // order.
    std::sort(shown.begin(), shown.end());
    QStringList sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(shown, sorted);
    EXPECT_TRUE(view->filterRow()->clearAllButton()->isVisible());
    save(view->grab().toImage(), "tags-window-filtered.png");
}

TEST_F(AllTagsRenderTest, Empty)
{
    auto view = open(AppLanguage::en);
    view->searchField()->setText("no such tag");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->gridState() == AllTagsView::GridState::empty; }));
    QCoreApplication::processEvents();
    // With a search active the label speaks of tags found, even when there are none.
    EXPECT_EQ(view->countLabel()->text(), "0 tags found");
    save(view->grab().toImage(), "tags-window-empty.png");
}

TEST_F(AllTagsRenderTest, ColourPickerOpen)
{
    auto view = open(AppLanguage::en);
    TagBadge* badge = view->badge("swift");
    ASSERT_TRUE(badge);
    badge->openColorPicker();
    TagBadgeColorPicker* picker = badge->colorPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    // The picker is grabbed on its own, as the picture of the view does not contain it.
    const QImage popup = picker->grab().toImage();
    // The second swatch is the tag's red, marked.
    ColorSwatch* red = picker->swatches().at(1);
    EXPECT_TRUE(red->isMarked());
    const QColor disc = popup.pixelColor(red->mapTo(picker, QPoint(4, 11)) * popup.devicePixelRatio());
    // Unlike the badge's wash, the disc is painted in the full colour, so it must equal the FF3B30
    // set for "swift" exactly.
    EXPECT_EQ(disc, QColor(0xFF, 0x3B, 0x30));
    ASSERT_NE(picker->resetButton(), nullptr);

    // Puts both grabs together for the saved picture only, with the picker 4 below the badge;
    // nothing is checked on the result.
    QImage image = view->grab().toImage();
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.drawImage(badge->mapTo(view.get(), QPoint(0, badge->height() + 4)), popup);
    }
    save(image, "tags-window-color-picker.png");
    picker->close();
}

TEST_F(AllTagsRenderTest, Russian)
{
    auto view = open(AppLanguage::ru);
    // The badge is looked up by its Russian name, which shows that the view took the name for its
    // language from the tag's translations.
    EXPECT_TRUE(view->badge(QString::fromUtf8("дизайн")));
    EXPECT_EQ(view->countLabel()->text(), QString::fromUtf8("20 Теги"));
    EXPECT_EQ(view->searchField()->placeholderText(), QString::fromUtf8("Поиск тегов"));
    save(view->grab().toImage(), "tags-window-ru.png");
}
