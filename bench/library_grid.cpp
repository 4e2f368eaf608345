// The library's grids at scale: the geometry of the screenshot grid for 1k and
// 10k screenshots (and the lookup of what is in view), and the time from
// making a window that holds 10k prompts to its first paint, for prompt cards
// and for screenshot tiles. Both windows make widgets only for what is in
// view; the card window here is a plain two-column list with estimated
// heights, standing in for the library window's own grid.
#include "BenchMain.h"
#include "core/async/BackgroundPool.h"
#include "core/library/MasonryLayout.h"
#include "core/library/PromptCardContent.h"
#include "core/library/PromptCardData.h"
#include "core/library/ScreenshotThumbnails.h"
#include "core/store/FileStorageManager.h"
#include "core/store/PromptItem.h"
#include "ui/library/PromptCardView.h"
#include "ui/library/ScreenshotMasonryView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kestrum;

namespace {

QList<QSizeF> randomSizes(int count)
{
    QRandomGenerator random(42);
    QList<QSizeF> sizes;
    sizes.reserve(count);
    for (int i = 0; i < count; ++i)
        sizes.append(random.bounded(10) == 0 ? QSizeF() : QSizeF(400 + random.bounded(1600), 300 + random.bounded(1600)));
    return sizes;
}

void BM_ScreenshotGridLayout(benchmark::State& state)
{
    const QList<QSizeF> sizes = randomSizes(int(state.range(0)));
    for (auto _ : state) {
        const MasonryLayout layout(sizes, 1000, 12, 18, 18);
        benchmark::DoNotOptimize(layout.contentHeight());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ScreenshotGridItemsInView(benchmark::State& state)
{
    const MasonryLayout layout(randomSizes(int(state.range(0))), 1000, 12, 18, 18);
    qreal top = 0;
    for (auto _ : state) {
        top = std::fmod(top + 700, layout.contentHeight());
        benchmark::DoNotOptimize(layout.itemsIn(QRectF(0, top - 700, 1000, 2100)).size());
    }
}

// Two balanced columns of prompt cards with heights estimated per layout,
// making cards only for what is in view and a screen above and below.
class CardColumns : public QScrollArea {
public:
    CardColumns(QList<PromptCardData> prompts, PromptDisplayMode mode, PromptCardView::ContentLoader loader)
        : m_prompts(std::move(prompts)), m_mode(mode), m_loader(std::move(loader))
    {
        setWidgetResizable(false);
        m_canvas = new QWidget;
        setWidget(m_canvas);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    }

    int cardCount() const { return int(m_cards.size()); }
    const QHash<int, PromptCardView*>& cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        const qreal width = (viewport()->width() - 3 * 12) / 2.0;
        const qreal estimate = m_mode == PromptDisplayMode::compact ? 150 : 260;
        QList<QSizeF> sizes(m_prompts.size(), QSizeF(width, estimate));
        const QList<QList<qsizetype>> columns = MasonryLayout::distribute(sizes, 2, width, 12);
        m_rects.assign(size_t(m_prompts.size()), QRect());
        qreal bottom = 0;
        for (int c = 0; c < 2; ++c) {
            qreal y = 12;
            for (qsizetype i : columns[c]) {
                m_rects[size_t(i)] = QRectF(12 + c * (width + 12), y, width, estimate).toRect();
                y += estimate + 12;
            }
            bottom = qMax(bottom, y);
        }
        m_canvas->resize(viewport()->width(), int(bottom));
        place();
    }

private:
    void place()
    {
        const QRect area(0, verticalScrollBar()->value() - viewport()->height(), m_canvas->width(),
                         3 * viewport()->height());
        for (int i = 0; i < m_prompts.size(); ++i) {
            if (!m_rects[size_t(i)].intersects(area) || m_cards.contains(i))
                continue;
            auto* card = new PromptCardView(m_prompts[i], AppLanguage::en, m_mode, PromptCardActions{}, {}, m_canvas);
            card->setContentLoader(m_loader);
            card->setGeometry(m_rects[size_t(i)]);
            card->show();
            m_cards.insert(i, card);
        }
    }

    QList<PromptCardData> m_prompts;
    PromptDisplayMode m_mode;
    PromptCardView::ContentLoader m_loader;
    QWidget* m_canvas;
    std::vector<QRect> m_rects;
    QHash<int, PromptCardView*> m_cards;
};

QList<PromptCardData> cardPrompts(int count)
{
    QList<PromptCardData> prompts;
    prompts.reserve(count);
    const char* categories[] = {"code", "writing", "design", "general"};
    for (int i = 0; i < count; ++i) {
        PromptCardData data;
        data.id = QUuid::createUuid();
        data.category = QString::fromLatin1(categories[i % 4]);
        data.captureType = i % 3 == 0 ? PromptCaptureType::textWithScreenshot : PromptCaptureType::text;
        data.tags = {QStringLiteral("tag%1").arg(i % 17), QStringLiteral("review"), QStringLiteral("draft")};
        data.rating = i % 6;
        data.createdAt = QDateTime::currentDateTime().addSecs(-i * 60);
        data.textFilePath = QStringLiteral("/nonexistent/%1.txt").arg(i);
        prompts.append(data);
    }
    return prompts;
}

PromptCardContent cannedContent(const std::optional<QString>&, const std::optional<QString>&)
{
    PromptCardContent content;
    content.text = QStringLiteral("## A prompt\nRewrite the **selected** paragraph in plain words, keep the *tone*, "
                                  "and list three `options` for the title.\n- one\n- two");
    return content;
}

// Runs events until the condition holds or the time is up.
template <typename Condition>
void waitFor(Condition condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool everyCardLoaded(const CardColumns& window)
{
    for (PromptCardView* card : window.cards())
        if (card->isLoading())
            return false;
    return true;
}

// From making the window to its first paint (spinners where text goes), and
// on to the paint once every card in view shows its text.
void BM_CardWindowFirstPaint(benchmark::State& state)
{
    const QList<PromptCardData> prompts = cardPrompts(int(state.range(0)));
    const auto mode = state.range(1) ? PromptDisplayMode::compact : PromptDisplayMode::comfortable;
    qint64 withContentNs = 0;
    int cards = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        CardColumns window(prompts, mode, cannedContent);
        window.resize(1050, 720);
        window.show();
        benchmark::DoNotOptimize(window.grab());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        waitFor([&] { return everyCardLoaded(window); }, 10000);
        benchmark::DoNotOptimize(window.grab());
        withContentNs += timer.nsecsElapsed();
        cards = window.cardCount();
    }
    state.counters["cards_made"] = cards;
    state.counters["ms_to_paint_with_text"] = double(withContentNs) / 1e6 / double(state.iterations());
}

// The same for the screenshot grid: tiles show placeholders until their
// thumbnails arrive; the files here do not exist, so nothing is decoded.
void BM_ScreenshotWindowFirstPaint(benchmark::State& state)
{
    static QTemporaryDir dir;
    static FileStorageManager files(dir.filePath("Data"));
    static ScreenshotThumbnails thumbnails(files);
    QList<PromptItem> prompts;
    for (int i = 0; i < state.range(0); ++i) {
        PromptItem prompt;
        prompt.id = QUuid::createUuid();
        prompt.captureTypeRaw = QStringLiteral("screenshot");
        prompt.category = QStringLiteral("code");
        prompt.imageFilePath = files.imageFilePath(prompt.id);
        prompts.append(prompt);
    }
    int tiles = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ScreenshotMasonryView grid(thumbnails, ScreenshotMasonryView::Options());
        grid.resize(1050, 720);
        grid.setPrompts(prompts);
        grid.show();
        benchmark::DoNotOptimize(grid.grab());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        tiles = int(grid.tiles().size());
        backgroundPool()->waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    state.counters["tiles_made"] = tiles;
}

} // namespace

BENCHMARK(BM_ScreenshotGridLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenshotGridItemsInView)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardWindowFirstPaint)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenshotWindowFirstPaint)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    // Keep the user's settings and data folder out of it.
    QTemporaryDir xdg;
    qputenv("XDG_CONFIG_HOME", xdg.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", xdg.filePath("data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", xdg.filePath("cache").toLocal8Bit());
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
