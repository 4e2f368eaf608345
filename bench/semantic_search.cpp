// Time of one semantic search over 10k and 100k prompts whose vectors are
// already cached (384 dimensions), next to a plain dot-product loop over the
// same vectors.
#include "core/language/AILanguageSupportService.h"
#include "core/language/SemanticSearchService.h"
#include "core/settings/UserDefaults.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakeSentenceEmbedder.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>

using namespace kestrum;

namespace {

// Sizes the embedder's vectors and also bounds the inner loop of plainDotProducts, which reads raw
// pointers, so the two must agree.
constexpr int dimensions = 384;

// The input both benchmarks share for one library size. The embedder, recognizer and languages are
// declared before the service built on them, so they are destroyed after it.
struct Corpus {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    FakeSentenceEmbedder embedder{dimensions};
    FakeLanguageRecognizer recognizer;
    std::unique_ptr<AILanguageSupportService> languages;
    std::unique_ptr<SemanticSearchService> service;
    QList<SemanticSearchItem> items;
    QList<SentenceVector> vectors;
    SentenceVector queryVector;
    const QString query = QStringLiteral("w17 w42 w99");

    explicit Corpus(int count)
    {
        defaults = std::make_unique<UserDefaults>(dir.filePath("Kestrum.conf"));
        defaults->setValue(AILanguageSupportService::defaultsKey, QVariantMap{{"en", true}});
        embedder.setLanguages({"en"});
        recognizer.setFallback(QStringLiteral("en"));
        languages = std::make_unique<AILanguageSupportService>(embedder, *defaults);
        service = std::make_unique<SemanticSearchService>(*languages, embedder, recognizer);

        // A fixed seed gives the same titles on each run. With three words drawn from 1000, about
        // 0.9% of titles contain one of the three query words, some 90 in 10000.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> word(0, 999);
        items.reserve(count);
        vectors.reserve(count);
        for (int i = 0; i < count; ++i) {
            // The running number keeps titles distinct even when their words coincide, so each
            // item has its own text to look up.
            const QString title = QStringLiteral("w%1 w%2 w%3 #%4").arg(word(random)).arg(word(random))
                                      .arg(word(random)).arg(i);
            SentenceVector v = *embedder.vector(title, "en");
            embedder.setVector(title, "en", v); // the cache then shares this very vector
            vectors << v;
            items << SemanticSearchItem{QUuid::createUuid(), 1, title, {}, {}};
        }
        queryVector = *embedder.vector(query, "en");
        service->search(query, items); // fills the cache
    }

    // Builds a corpus on the first request for its size and keeps it until exit. The benchmark
    // library may call a function several times while settling its iteration count, and the second
    // benchmark reuses what the first one built.
    static Corpus& get(int count)
    {
        static std::map<int, std::unique_ptr<Corpus>> corpora;
        auto& corpus = corpora[count];
        if (!corpus)
            corpus = std::make_unique<Corpus>(count);
        return *corpus;
    }
};

void semanticSearch(benchmark::State& state)
{
    // Fetched before the timed loop, so building the corpus is not measured.
    Corpus& corpus = Corpus::get(int(state.range(0)));
    qsizetype hits = 0;
    for (auto _ : state) {
        const QList<QUuid> ids = corpus.service->search(corpus.query, corpus.items);
        hits = ids.size();
        benchmark::DoNotOptimize(ids.constData());
    }
    state.counters["results"] = double(hits);
}

// The baseline: one pass over 10000 vectors is 3.84 million multiply-adds, with no ranking or
// result list.
void plainDotProducts(benchmark::State& state)
{
    Corpus& corpus = Corpus::get(int(state.range(0)));
    const double* q = corpus.queryVector.constData();
    for (auto _ : state) {
        double sink = 0;
        // The const view keeps the range loop from detaching the shared list, which would copy it.
        for (const SentenceVector& v : std::as_const(corpus.vectors)) {
            const double* p = v.constData();
            double s = 0;
            for (int i = 0; i < dimensions; ++i)
                s += q[i] * p[i];
            sink += s;
        }
        // Without a use of the sum the compiler could drop the loops altogether.
        benchmark::DoNotOptimize(sink);
    }
}

} // namespace

// Each Arg is the prompt count that the functions read back through state.range(0).
BENCHMARK(semanticSearch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(plainDotProducts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
