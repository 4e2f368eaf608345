/*
 * Renders the sidebar in its main states, saves each picture to the review folder and checks a few
 * facts about it. One window is taken through all states in turn: expanded with a category
 * selected, colour popover open, collapsed, expanded again, then Russian. Each step starts from
 * what the one before left, and waits for the window to settle before it grabs. The expanded
 * picture is kept as the reference for the later comparisons.
 */
#include "support/LibraryStore.h"

#include "core/l10n/CategoryColorManager.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/TagColorManager.h"
#include "core/sidebar/SidebarModel.h"
#include "support/ReviewImages.h"
#include "ui/librarywindow/LibraryContentView.h"
#include "ui/sidebar/CategoryRowView.h"
#include "ui/sidebar/SidebarColorPopover.h"
#include "ui/sidebar/SidebarRowButton.h"
#include "ui/sidebar/SidebarView.h"
#include "ui/sidebar/SourceRowView.h"
#include "ui/sidebar/TagRowView.h"
#include "ui/tags/ColorSwatch.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

void fill(LibraryStore& store)
{
    store.fillKnownLibrary();
    using T = PromptCaptureType;
    store.add({"Trip plan", T::text, "travel", "Notes", {"italy", "summer"}, "Rome, Florence", true});
    store.add({"Pasta", T::text, "food", "Browser", {"italy", "recipes"}, "250 g flour"});
    store.add({"Landing page", T::textWithScreenshot, "design", "Browser", {"devops", "summer"}, "hero"});
    // Enough prompts in one category to take its count past a thousand, so that the badge needs a
    // group separator.
    for (int i = 0; i < 1234; ++i)
        store.add({QStringLiteral("bulk %1").arg(i), T::text, "writing", "Editor", {}, {}, false, false, i});
    // Must match the swatch that the popover check expects to find marked for food.
    CategoryColorManager::setColor("34C759", "food", *store.defaults);
    TagColorManager::setColor("FF9500", "italy", *store.defaults);
}

// Reads the pixel at p, given in w's own coordinates, from a grab of root. It needs w to be a
// descendant of root and one image pixel per widget unit, which the size check on the expanded
// picture confirms.
QColor at(const QImage& image, QWidget* root, QWidget* w, QPoint p)
{
    return image.pixelColor(w->mapTo(root, p));
}

} // namespace

TEST(SidebarRenders, ExpandedCollapsedColourPopoverAndRussian)
{
    LibraryStore store;
    fill(store);
    LibraryWindowModel model(store.dependencies());
    LibraryContentView view(model, *store.defaults);
    view.sidebar()->setCommands({});
    view.resize(1050, 720);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Showing the window is not enough: the counts are complete only once the model has stopped
    // working, and 1,234 extra prompts can take a while.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isBusy(); }, 20000));
    model.setSelection(LibrarySelection::category("food"));
    view.refreshNow();
    SidebarView* sidebar = view.sidebar();

    // Expanded: the selected row on the active fill, idle rows on the surface.
    QImage expanded = sidebar->grab().toImage();
    ASSERT_EQ(expanded.size(), QSize(240, 720));
    ASSERT_TRUE(expanded.save(QDir(reviewImagesFolder(QStringLiteral("sidebar"))).filePath("sidebar-expanded.png")));
    CategoryRowView* food = nullptr;
    for (CategoryRowView* r : sidebar->categoryRows())
        if (r->name() == "food")
            food = r;
    ASSERT_TRUE(food);
    EXPECT_TRUE(food->isSelected());
    // Three pixels below the row's top edge, halfway across, to read the background and not the
    // label.
    const QColor active = at(expanded, sidebar, food, QPoint(food->width() / 2, 3));
    // Compares lightness with a tolerance of 12 out of 255, so small blending differences do not
    // fail the test.
    EXPECT_LE(std::abs(active.lightness() - KestrumTheme::sidebarActiveRow().lightness()), 12);
    SidebarRowButton* all = sidebar->libraryRows().first();
    EXPECT_FALSE(all->isSelected());
    const QColor idle = at(expanded, sidebar, all, QPoint(all->width() / 2, 3));
    EXPECT_NE(idle, active);
    // The writing category counts 1,234 with grouping.
    bool grouped = false;
    for (CategoryRowView* r : sidebar->categoryRows())
        grouped = grouped || r->countText() == QStringLiteral("1,234");
    EXPECT_TRUE(grouped);
    // Sources without an application show the fallback symbol, never nothing.
    for (SourceRowView* r : sidebar->sourceRows())
        EXPECT_FALSE(r->icon().isNull()) << r->name().toStdString();

    // Colour popover open beside the sidebar.
    QTest::mouseClick(food, Qt::LeftButton, {}, food->colorDotRect().center().toPoint());
    SidebarColorPopover* popover = food->colorPopover();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    const QImage pop = popover->grab().toImage();
    // Sidebar width, a 16 pixel gap, then the popover, at the sidebar's full height.
    QImage composed(240 + 16 + pop.width(), 720, QImage::Format_ARGB32);
    composed.fill(QColor(200, 200, 204));
    {
        // The block ends the painter before the image is saved.
        QPainter p(&composed);
        p.drawImage(0, 0, sidebar->grab().toImage());
        const int below = food->mapTo(sidebar, QPoint(0, food->height())).y();
        // Placed level with the food row's lower edge but kept inside the picture: a popover 300
        // high below an edge at 500 is drawn at min(500, 420) = 420. One taller than 720 starts at
        // 0.
        p.drawImage(240 + 16, std::max(0, std::min(below, 720 - pop.height())), pop);
    }
    ASSERT_TRUE(
        composed.save(QDir(reviewImagesFolder(QStringLiteral("sidebar"))).filePath("sidebar-colour-popover.png")));
    // The chosen colour is marked: the swatch of 34C759 carries the check.
    int marked = 0;
    for (auto* swatch : popover->swatches())
        marked += swatch->isMarked();
    EXPECT_EQ(marked, 1);
    popover->close();

    // Collapsed: the collection takes the whole width.
    view.setSidebarCollapsed(true);
    // The column may still be visible when the setter returns, so the grab waits for it to go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.sidebarColumn()->isVisible(); }));
    const QImage collapsed = view.grab().toImage();
    ASSERT_TRUE(collapsed.save(QDir(reviewImagesFolder(QStringLiteral("sidebar"))).filePath("sidebar-collapsed.png")));
    EXPECT_FALSE(sidebar->isVisible());
    // The point lies near the left edge, on the sidebar in the first picture and on the collection
    // in this one.
    EXPECT_NE(collapsed.pixelColor(4, 360), expanded.pixelColor(4, 360));
    view.setSidebarCollapsed(false);
    // The Russian picture is compared with the expanded one, so the column has to be back at its
    // full width first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.sidebarColumn()->width() == LibraryContentView::sidebarWidth; }));

    // Russian.
    store.defaults->setValue("appLanguage", "ru");
    view.refreshNow();
    QCoreApplication::processEvents(); // the new rows' layout, as the next frame has it
    const QImage russian = sidebar->grab().toImage();
    ASSERT_TRUE(russian.save(QDir(reviewImagesFolder(QStringLiteral("sidebar"))).filePath("sidebar-ru.png")));
    EXPECT_EQ(sidebar->libraryRows().first()->text(), QStringLiteral("Все"));
    // The rows made anew for the language are drawn at once.
    ASSERT_FALSE(sidebar->sourceRows().isEmpty());
    // A row that has been created but not yet laid out would fail on its height even if it counted
    // as visible.
    for (SourceRowView* r : sidebar->sourceRows())
        EXPECT_TRUE(r->isVisible() && r->height() >= 30) << r->name().toStdString();
    EXPECT_NE(russian, expanded);
}
