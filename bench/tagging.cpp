// Tag proposal throughput on 1 KB texts, one benchmark per tag language, with
// the analysers the application uses (Apertium, Hunspell, CLD2); and the time
// for one megabyte of English prose and of a single meaningless word.
// items_per_second is texts tagged per second; "tags" is the mean number of
// tags a text received.

#include "BenchMain.h"
#include "app/ApplicationTagBackends.h"
#include "core/tags/TagProposer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace kestrum;

namespace {

const TagProposer& proposer()
{
    static const TagProposer instance(applicationLanguageRecognizer(), applicationPosTagger());
    return instance;
}

// About 1 KB of text in the language, from a few prompt-like sentences.
QString kilobyteOf(const char* sentences)
{
    const QString base = QString::fromUtf8(sentences);
    QString text;
    while (text.toUtf8().size() < 1024)
        text += base + u' ';
    while (text.toUtf8().size() > 1024)
        text.chop(1);
    return text;
}

const char* const kSentences[][2] = {
    {"en", "Write a marketing email for our coffee shop. Mention the fresh beans, the quiet garden and the "
           "friendly staff. Suggest a seasonal menu with cakes and tea for the autumn weekends."},
    {"ru", "Составь план тренировок для начинающих бегунов. План должен включать разминку, интервалы и "
           "восстановление. Добавь советы по питанию и выбору удобной обуви для длинных дистанций."},
    {"de", "Erstelle eine Präsentation über erneuerbare Energie für Schüler. Die Präsentation soll "
           "Solarenergie, Windkraft und Wasserkraft erklären und einfache Beispiele aus der Stadt zeigen."},
    {"fr", "Rédige un article de blog sur les voyages en Italie. L'article doit parler des plages, des "
           "musées et de la cuisine régionale, avec des conseils pour les familles et les étudiants."},
    {"es", "Escribe una receta de cocina para una sopa de tomate. La receta necesita tomates frescos, "
           "cebollas y ajo, y una lista de pasos sencillos para una cena rápida entre semana."},
    {"it", "Crea una presentazione sulla sicurezza informatica per i dipendenti. La presentazione deve "
           "spiegare le password, gli attacchi di phishing e le regole per la posta aziendale."},
};

void BM_TagKilobyte(benchmark::State& state)
{
    const QString text = kilobyteOf(kSentences[state.range(0)][1]);
    state.SetLabel(kSentences[state.range(0)][0]);
    qint64 tags = 0;
    for (auto _ : state) {
        const QStringList result = proposer().analyzeTags(text, std::nullopt);
        tags += result.size();
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["tags"] = benchmark::Counter(double(tags), benchmark::Counter::kAvgIterations);
}

void BM_TagMegabyte(benchmark::State& state)
{
    QString text;
    if (state.range(0) == 0) {
        while (text.size() < 1024 * 1024)
            text += QStringLiteral("The old gardens of the city need new benches and fresh flowers. ");
        state.SetLabel("prose");
    } else {
        text = QString(1024 * 1024, u'x');
        state.SetLabel("one word");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(proposer().analyzeTags(text, std::nullopt));
}

} // namespace

BENCHMARK(BM_TagKilobyte)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TagMegabyte)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
