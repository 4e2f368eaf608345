// Renders the library window as a user sees it (title-bar toolbar, sidebar
// and prompts) in both densities, with a small and a large library, and in
// Russian, for people to look at (docs/images/librarywindow when
// KESTRUM_REVIEW_IMAGES_DIR is set). The content also follows a dark palette,
// which is checked but not kept: the window itself stays light.
#include "support/LibraryStore.h"

#include "core/librarywindow/LibraryWindowModel.h"
#include "support/ReviewImages.h"
#include "ui/librarywindow/LibraryCollectionContent.h"
#include "ui/librarywindow/LibraryCollectionHeader.h"
#include "ui/librarywindow/LibraryContentView.h"
#include "ui/sidebar/SidebarView.h"
#include "ui/library/LibraryTitlebarManager.h"
#include "ui/windows/HUDWindowManager.h"
#include "ui/windows/LibraryWindow.h"
#include "core/library/LibraryToolbarState.h"

#include <QDir>
#include <QScopeGuard>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace kestrum;
using namespace kestrum::test;

namespace {

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(30, 30, 32));
    palette.setColor(QPalette::WindowText, QColor(236, 236, 238));
    palette.setColor(QPalette::Base, QColor(22, 22, 24));
    palette.setColor(QPalette::Text, QColor(236, 236, 238));
    palette.setColor(QPalette::Button, QColor(50, 50, 52));
    palette.setColor(QPalette::ButtonText, QColor(236, 236, 238));
    return palette;
}

const char* const texts[] = {
    "## Code review checklist\nReview the **pull request** for naming, error handling and `async` misuse.",
    "Translate the selected paragraph into **plain English**, keeping the tone.",
    "Summarise this meeting transcript in five bullet points:\n- decisions\n- owners\n- dates",
    "Write a friendly reply declining the invitation, suggesting next month instead.",
    "Explain this stack trace and propose the smallest fix.",
    "Draft release notes for version 2.4 from the merged pull requests listed below.",
};

void fill(LibraryStore& store, int count)
{
    using T = PromptCaptureType;
    const char* const categories[] = {"code", "writing", "translation", "general"};
    const char* const sources[] = {"Terminal", "Text Editor", "Web Browser", "Mail"};
    const QStringList tags[] = {{"review", "code"}, {"english"}, {"meeting", "notes"}, {"mail"}, {"debug"}, {"release"}};
    for (int i = 0; i < count; ++i) {
        const T type = i % 4 == 3 ? T::textWithScreenshot : T::text;
        store.add({QStringLiteral("Prompt %1").arg(i + 1), type, categories[i % 4], sources[(i / 2) % 4], tags[i % 6],
                   QString::fromUtf8(texts[i % 6]), i % 5 == 0, false, i * 7});
    }
}

class LibraryRenders : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(LibraryRenders, BothDensitiesLightAndDark)
{
    const int count = GetParam();
    LibraryStore store;
    fill(store, count);
    LibraryWindowModel model(store.dependencies());
    // One library window per process, as in the application (its title bar
    // is a process-wide one); each run puts its own content in it.
    static HUDWindowManager* host = new HUDWindowManager;
    host->showHUD();
    LibraryWindow* window = host->hudWindow();
    ASSERT_TRUE(window);
    window->setCentralWidget(new LibraryContentView(model, *store.defaults));
    // The content goes before the model it shows.
    const auto release = qScopeGuard([window] {
        window->setCentralWidget(new QWidget);
        window->hide();
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* content = qobject_cast<LibraryContentView*>(window->centralWidget());
    ASSERT_TRUE(content);
    LibraryContentView& view = *content;
    const QPalette light = view.palette();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isBusy(); }, 20000));
    // The toolbar is mounted in the title zone, as the application shows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LibraryTitlebarManager::shared().toolbar() != nullptr; }));

    std::map<std::string, int> cardHeight;
    for (const char* mode : {"comfortable", "compact"}) {
        store.defaults->setValue("promptDisplayMode", QString::fromLatin1(mode));
        for (bool dark : {false, true}) {
            view.setPalette(dark ? darkPalette() : light);
            view.refreshNow();
            LibraryCollectionContent* c = view.content();
            // Let the cards show and load their texts before the picture is
            // taken (cards made in a shown window show a turn later).
            ASSERT_TRUE(QTest::qWaitFor([&] {
                // New cards come a few per turn.
                if (c->textGrid()->builtCount() < c->textGrid()->itemCount())
                    return false;
                for (PromptCardView* card : c->textGrid()->cards()) {
                    if (!card->isVisible() || card->isLoading())
                        return false;
                }
                return true;
            }, 10000));
            QCoreApplication::processEvents();
            // A text that came in last may still have its card's new height queued.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QImage image = view.grab().toImage();
            const QString name = QStringLiteral("library-%1-%2-%3.png")
                                     .arg(count)
                                     .arg(QString::fromLatin1(mode), dark ? QStringLiteral("dark") : QStringLiteral("light"));
            if (!dark) {
                const QImage whole = window->grab().toImage();
                ASSERT_EQ(whole.size(), QSize(1050, 720));
                ASSERT_TRUE(whole.save(QDir(reviewImagesFolder(QStringLiteral("librarywindow")))
                                           .filePath(QStringLiteral("library-%1-%2.png").arg(count).arg(mode))));
            }

            // The sidebar's background follows the palette.
            const QColor corner = image.pixelColor(4, image.height() - 20);
            if (dark)
                EXPECT_LT(corner.lightness(), 80) << name.toStdString();
            else
                EXPECT_GT(corner.lightness(), 200) << name.toStdString();
            EXPECT_EQ(c->page(), LibraryCollectionContent::Page::sectioned);
            EXPECT_EQ(c->textGrid()->mode(), promptDisplayModeFromRaw(QString::fromLatin1(mode)));
            int tallest = 0;
            for (PromptCardView* card : c->textGrid()->cards()) {
                if (card->isVisible())
                    tallest = std::max(tallest, card->height());
            }
            EXPECT_GT(tallest, 0) << name.toStdString();
            if (!dark) {
                cardHeight[mode] = tallest;
            } else { // the theme changes no size
                EXPECT_EQ(cardHeight[mode], tallest) << name.toStdString();
            }
        }
    }
    // The two densities really lay cards out differently.
    EXPECT_GT(cardHeight["comfortable"], cardHeight["compact"]);
    // Only what is near the view is made, whatever the size of the library.
    EXPECT_LE(view.content()->textGrid()->builtCount(), 10);
    EXPECT_LT(view.content()->photoGrid()->builtCount(), 60);
    EXPECT_TRUE(view.header()->countLabel()->text().endsWith(count == 1000 ? QStringLiteral("1,000")
                                                                            : QString::number(count)));

    // In Russian, the longest interface language.
    view.setPalette(light);
    store.defaults->setValue("appLanguage", "ru");
    LibraryToolbarState::shared().setLanguage(AppLanguage::ru);
    view.refreshNow();
    // The new texts laid out and the sidebar's sections settled.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QCoreApplication::processEvents();
        return view.sidebar()->tagsAnimation()->state() == QAbstractAnimation::Stopped
               && view.header()->countPill()->width() >= view.header()->countPill()->sizeHint().width();
    }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.header()->countLabel()->text().startsWith(QStringLiteral("Всего")));
    ASSERT_TRUE(window->grab().toImage().save(QDir(reviewImagesFolder(QStringLiteral("librarywindow")))
                                                 .filePath(QStringLiteral("library-%1-ru.png").arg(count))));
    LibraryToolbarState::shared().setLanguage(AppLanguage::en);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LibraryRenders, ::testing::Values(12, 1000));
