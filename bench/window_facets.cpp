// The windows that are computed from the library's shared rows, on a large
// library over a real SQLite store: a tag rename and delete in the tags window, the
// statistics window's refresh after a favourite is toggled, and the editor's
// category and source menus and a category rename from it. Each is timed from the action until what it
// shows is current, with the longest stall of the main thread meanwhile (the
// largest gap between ticks of a 1 ms timer, less the 1 ms) and the most
// processor time it spent between two ticks.
// Usage: bench_window_facets [prompts]
#include "GeneratedLibrary.h"
#include "MainThreadStall.h"
#include "core/editor/EditorRenames.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/tagmanager/AllTagsModel.h"
#include "ui/editor/EditorCategorySection.h"
#include "ui/editor/QuickLookServices.h"
#include "ui/statistics/StatisticsView.h"
#include "ui/tags/AllTagsView.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace kestrum;

namespace {

using bench::Measured;

Measured measure(const std::function<bool()>& start, const std::function<bool()>& done)
{
    return bench::measureStall(start, done);
}

void print(const char* what, const Measured& m)
{
    std::printf("%-34s %s  total %7.1f ms  main thread: longest stall %6.1f ms, longest busy %6.1f ms, "
                "busy in all %6.1f ms\n",
                what, m.ok ? "ok    " : "FAILED", m.totalMs, m.longestStallMs, m.longestCpuMs, m.cpuMs);
}

void waitFor(const std::function<bool()>& condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = bench::promptCount(argc, argv);
    bench::GeneratedLibrary generated;
    // Dates, counts, ratings and screenshots vary: the windows show them.
    const bool filled = generated.fill(count, [](PromptItem& p, int i) {
        p.captureTypeRaw = i % 7 == 0 ? QStringLiteral("textWithScreenshot") : QStringLiteral("text");
        p.createdAt = QDateTime::currentDateTimeUtc().addSecs(-i);
        p.clickCount = i % 5;
        p.rating = i % 6;
        return true;
    });
    if (!filled)
        return 1;
    const std::unique_ptr<AppModelContainer>& container = generated.container;
    FileStorageManager& files = generated.files;
    UserDefaults& defaults = generated.defaults;
    ModelContext& context = container->mainContext();

    LibraryRowsSource rows(context, container.get(), defaults);
    rows.request();
    waitFor([&] { return rows.hasRows(); });

    // The tags window open, then a rename and a delete of a tag on 10% of
    // the prompts each.
    {
        AllTagsView tags(context, defaults, rows, AppLanguage::en);
        tags.resize(900, 650);
        tags.show();
        waitFor([&] { return !tags.model().isLoading(); });
        AllTagsModel& model = tags.model();
        bool finished = false;
        QObject::connect(&model, &AllTagsModel::operationFinished, [&] { finished = true; });
        const auto entryNamed = [&](const QString& name) {
            return std::find_if(model.allEntries().cbegin(), model.allEntries().cend(),
                                [&](const TagEntry& e) { return e.display == name; });
        };
        const struct {
            const char* what;
            std::function<bool()> start;
        } operations[] = {
            {"tags window: rename a tag (10%)",
             [&] {
                 const auto entry = entryNamed(QStringLiteral("tag 4"));
                 return entry != model.allEntries().cend() && model.renameTag(*entry, QStringLiteral("four"));
             }},
            {"tags window: delete a tag (10%)",
             [&] {
                 const auto entry = entryNamed(QStringLiteral("tag 5"));
                 return entry != model.allEntries().cend() && model.deleteTag(*entry);
             }},
        };
        for (const auto& op : operations) {
            finished = false;
            const Measured m = measure(op.start, [&] { return finished && !model.isReadingInBackground(); });
            print(op.what, m);
            std::printf("%-34s rows read again: %s, entries now: %lld\n", "",
                        rows.rows().isRefreshing() ? "yes" : "no", qlonglong(model.allEntries().size()));
        }
    }

    // The statistics window open while a favourite is toggled (written as
    // the library window writes it, through the shared rows).
    {
        StatisticsView statistics(rows);
        statistics.resize(640, 520);
        statistics.show();
        waitFor([&] { return statistics.isCurrent(); });
        const QUuid id = rows.records().constFirst().id;
        const qint64 favouritesBefore = statistics.statistics().favoriteCount;
        const auto toggle = [&] {
            return rows.rows().write({id}, [&] {
                std::optional<PromptItem> prompt = context.fetchPrompt(id);
                if (!prompt)
                    return false;
                prompt->isFavorite = !prompt->isFavorite;
                return context.updatePrompt(*prompt);
            });
        };
        for (int round = 0; round < 3; ++round) {
            const Measured m = measure(toggle, [&] { return statistics.isCurrent(); });
            print("statistics: refresh after a favourite", m);
        }
        // A second toggle while the first one's figures are computed: the
        // rows change under the computation.
        {
            bool second = false;
            const Measured m = measure(
                [&] {
                    QTimer::singleShot(5, [&] { second = toggle(); });
                    return toggle();
                },
                [&] { return second && statistics.isCurrent(); });
            print("statistics: two favourites at once", m);
        }
        std::printf("%-34s favourites %lld -> %lld\n", "", qlonglong(favouritesBefore),
                    qlonglong(statistics.statistics().favoriteCount));
    }

    // The editor's category and source menus, opened as the user opens them.
    {
        QuickLookServices services;
        services.store = container.get();
        services.files = &files;
        services.defaults = &defaults;
        services.libraryRows = &rows;
        const std::optional<PromptItem> prompt = context.fetchPrompt(rows.records().constFirst().id);
        EditorCategorySection section(true, *prompt, std::nullopt, services, AppLanguage::en);
        section.show();
        for (const char* row : {"categoryRow", "sourceRow"}) {
            QWidget* holder = section.findChild<QWidget*>(QString::fromLatin1(row));
            QToolButton* button = holder ? holder->findChild<QToolButton*>(QStringLiteral("menuButton")) : nullptr;
            QMenu* menu = button ? button->menu() : nullptr;
            for (int round = 0; round < 3; ++round) {
                const Measured m = measure(
                    [&] {
                        if (!menu)
                            return false;
                        emit menu->aboutToShow();
                        return true;
                    },
                    [] { return true; });
                print(row == std::string("categoryRow") ? "editor: category menu" : "editor: source menu", m);
            }
            std::printf("%-34s entries: %lld\n", "", menu ? qlonglong(menu->actions().size()) : -1LL);
        }
        // A rename from the category row: every prompt of the category (2%).
        bool written = false;
        bool done = false;
        const Measured m = measure(
            [&] {
                return !EditorRenames::renameCategory(
                            *container, defaults, QStringLiteral("category 7"), QStringLiteral("renamed"),
                            [&](bool ok) {
                                written = ok;
                                done = true;
                            },
                            &rows)
                            .isEmpty();
            },
            [&] { return done; });
        print("editor: rename a category (2%)", Measured{m.totalMs, m.longestStallMs, m.longestCpuMs, m.cpuMs,
                                                         m.ok && written});
        std::printf("%-34s rows read again: %s\n", "", rows.rows().isRefreshing() ? "yes" : "no");
    }
    return 0;
}
