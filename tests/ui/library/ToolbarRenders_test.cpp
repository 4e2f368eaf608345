// Renders the title zone with the toolbar in several states as a PNG for
// people to look at (docs/images/library when KESTRUM_REVIEW_IMAGES_DIR is set).
#include "LibraryFixtures.h"
#include "core/library/LibraryToolbarState.h"
#include "ui/library/LibraryTitlebarArea.h"
#include "ui/library/LibraryTitlebarManager.h"
#include "ui/library/LibraryToolbarView.h"
#include "ui/library/SymbolButton.h"

#include <QDir>
#include <QMainWindow>
#include <QPainter>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// `set` is applied to a fresh state before any widget exists. `collapsed` is handed to the manager
// on its own, so the scene with the collapsed sidebar states it twice, here and in `set`.
struct Scene {
    const char* label;
    bool collapsed;
    std::function<void(LibraryToolbarState&)> set;
};

// State, manager and window are built anew for each scene, so nothing carries over from the one
// before. The checks are EXPECTs because ASSERT macros need a function that returns void.
QImage renderScene(const Scene& scene)
{
    LibraryToolbarState state;
    scene.set(state);
    LibraryTitlebarManager manager(state);
    QMainWindow window;
    window.setPalette(lightPalette());
    window.setCentralWidget(new QWidget);
    window.resize(1050, 200);
    auto* toggle = new SymbolButton(QStringLiteral("sidebar.leading"), 16, QColor(60, 60, 67));
    manager.attach(toggle, &window, scene.collapsed);
    window.show();
    // Positions are measured once no calibration is pending. A wait that runs out after 5 seconds
    // is reported under the scene's label, and the image is still drawn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.calibrationsPending(); }, 5000)) << scene.label;
    // The toggle sits 16 from the window's left edge with the sidebar collapsed and 204 with it
    // open, give or take one.
    EXPECT_NEAR(manager.toggleHost()->mapTo(&window, QPoint()).x(), scene.collapsed ? 16 : 204, 1) << scene.label;
    QWidget* area = manager.area();
    EXPECT_EQ(area->width(), window.width()) << scene.label;
    // Nothing the toolbar shows is pushed past the title zone's edges.
    const QList<QWidget*> parts = manager.toolbar()->findChildren<QWidget*>();
    // With no parts found, the loop below would check nothing and pass.
    EXPECT_FALSE(parts.isEmpty()) << scene.label;
    for (QWidget* part : parts) {
        // Hidden parts have no meaningful place, and a part that is a window of its own does not
        // lie inside the zone.
        if (!part->isVisibleTo(area) || part->isWindow())
            continue;
        const QRect at(part->mapTo(area, QPoint()), part->size());
        EXPECT_TRUE(area->rect().contains(at)) << scene.label << " " << part->metaObject()->className() << " at "
                                               << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    }
    const QImage image = renderOn(*area, lightPalette());
    // Drawn in the light palette: the zone's middle-left is light.
    EXPECT_GT(image.pixelColor(2, image.height() / 2).lightness(), 200) << scene.label;
    return image;
}

TEST(ToolbarRenders, TitleZoneInItsMainStates)
{
    // One text holds markup and another an ampersand, so the picture shows how the toolbar draws
    // both.
    const Scene scenes[] = {
        {"initial state", false, [](LibraryToolbarState&) {}},
        {"filters, a search and an order (clear-all shows)", false,
         [](LibraryToolbarState& s) {
             s.setSupportsFilters(true);
             s.setCategories({"code", "image_video"});
             s.setSelectedCategory(QStringLiteral("image_video"));
             s.setSearchText(QStringLiteral("invoice <b>total</b>"));
             s.setSort(PromptSort::oldest);
         }},
        {"screenshot section", false,
         [](LibraryToolbarState& s) {
             s.setToolbarSection(LibraryToolbarSection::screenshot);
             s.setScreenshotSourceFilter(QStringLiteral("Firefox Developer Edition & Co"));
         }},
        {"sidebar collapsed, German", true,
         [](LibraryToolbarState& s) {
             s.setSidebarCollapsed(true);
             s.setLanguage(AppLanguage::de);
             s.setToolbarSection(LibraryToolbarSection::source);
         }},
    };
    std::vector<QImage> images;
    int height = 0;
    for (const Scene& scene : scenes) {
        images.push_back(renderScene(scene));
        // A 26 pixel strip above each image holds its caption. The drawing loop steps by the same
        // 26, so the two must change together.
        height += images.back().height() + 26;
    }
    QImage sheet(images.front().width(), height, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    int y = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        painter.setPen(QColor(90, 90, 96));
        painter.drawText(QPoint(8, y + 17), QString::fromLatin1(scenes[i].label));
        painter.drawImage(0, y + 26, images[i]);
        y += images[i].height() + 26;
    }
    // The painter lets go of the sheet before it is saved.
    painter.end();
    ASSERT_TRUE(sheet.save(QDir(reviewImagesFolder()).filePath("title-zone-toolbar.png")));
}

} // namespace
