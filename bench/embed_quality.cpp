// Search quality of the lexical sentence embedder.
//   bench_embed_quality EVAL.json [--cache DIR] [--verbose]
// EVAL.json: {"prompts": [{"id", "lang", "text"}], "queries": [{"lang", "query", "relevant": [ids]}]}.
// Every query runs the semantic search rule over all prompts: prompts in
// another language than the query are skipped, the rest are ranked by
// cosine, those at or above 0.42 are kept, the best 25 returned. Prints one
// line per language "lang recall@5=R mrr=M n=N" and then the minimum recall@5.
#include "platform/lexical/LexicalSentenceEmbedder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <optional>

using kestrum::SentenceVector;
using kestrum::lexical::LexicalEmbedderOptions;
using kestrum::lexical::LexicalSentenceEmbedder;

namespace {

double kMinimumScore = 0.42;
constexpr int kMaxResults = 25;

struct Prompt {
    QString id, lang, text;
};

std::optional<double> cosine(const SentenceVector& a, const SentenceVector& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return std::nullopt;
    double dot = 0, na = 0, nb = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
        na += a[i] * a[i];
        nb += b[i] * b[i];
    }
    const double n = std::sqrt(na) * std::sqrt(nb);
    if (!(n > 0))
        return std::nullopt;
    return dot / n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString evalPath;
    LexicalEmbedderOptions options;
    bool verbose = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--cache" && i + 1 < args.size())
            options.cacheDirectory = args[++i];
        else if (args[i] == "--threshold" && i + 1 < args.size())
            kMinimumScore = args[++i].toDouble(); // diagnostics only: the search uses 0.42
        else if (args[i] == "--verbose")
            verbose = true;
        else
            evalPath = args[i];
    }
    QTextStream out(stdout);
    QFile file(evalPath);
    if (evalPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "usage: bench_embed_quality EVAL.json [--cache DIR] [--verbose]\n";
        return 2;
    }
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QList<Prompt> prompts;
    for (const QJsonValue& v : root.value("prompts").toArray()) {
        const QJsonObject o = v.toObject();
        prompts.append({o.value("id").toString(), o.value("lang").toString(), o.value("text").toString()});
    }

    LexicalSentenceEmbedder embedder(options);
    QHash<QString, SentenceVector> cache; // prompt id -> vector, like the search's cache
    struct Totals {
        double recall = 0, mrr = 0;
        int n = 0;
    };
    QMap<QString, Totals> totals;

    for (const QJsonValue& v : root.value("queries").toArray()) {
        const QJsonObject q = v.toObject();
        const QString lang = q.value("lang").toString();
        const QString query = q.value("query").toString().trimmed();
        QSet<QString> relevant;
        for (const QJsonValue& r : q.value("relevant").toArray())
            relevant.insert(r.toString());
        Totals& t = totals[lang];
        ++t.n;
        if (query.isEmpty() || relevant.isEmpty() || !embedder.hasLanguage(lang))
            continue;
        const auto qv = embedder.vector(query, lang);
        if (!qv)
            continue;
        QList<QPair<double, int>> kept;
        for (int i = 0; i < prompts.size(); ++i) {
            const Prompt& p = prompts[i];
            if (p.lang != lang)
                continue;
            auto it = cache.find(p.id);
            if (it == cache.end()) {
                const auto pv = embedder.vector(p.text, lang);
                if (!pv)
                    continue;
                it = cache.insert(p.id, *pv);
            }
            const auto score = cosine(*qv, *it);
            if (score && *score >= kMinimumScore)
                kept.append({*score, i});
        }
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (kept.size() > kMaxResults)
            kept.resize(kMaxResults);
        int foundTop5 = 0;
        double rr = 0;
        for (int rank = 0; rank < kept.size(); ++rank) {
            if (relevant.contains(prompts[kept[rank].second].id)) {
                if (rank < 5)
                    ++foundTop5;
                if (rr == 0)
                    rr = 1.0 / (rank + 1);
            }
        }
        t.recall += double(foundTop5) / relevant.size();
        t.mrr += rr;
        if (verbose && foundTop5 < relevant.size()) {
            out << "miss " << lang << " \"" << query << "\":";
            for (const Prompt& p : prompts) {
                if (relevant.contains(p.id)) {
                    const auto pv = embedder.vector(p.text, lang);
                    out << " relevant=" << (pv ? QString::number(cosine(*qv, *pv).value_or(0), 'f', 3) : "none");
                }
            }
            for (int rank = 0; rank < std::min<qsizetype>(3, kept.size()); ++rank)
                out << " top" << rank + 1 << "=" << prompts[kept[rank].second].id << ":"
                    << QString::number(kept[rank].first, 'f', 3);
            out << "\n";
        }
    }

    double minRecall = 1.0;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        const Totals& t = it.value();
        const double recall = t.n ? t.recall / t.n : 0;
        const double mrr = t.n ? t.mrr / t.n : 0;
        minRecall = std::min(minRecall, recall);
        out << it.key() << " recall@5=" << QString::number(recall, 'f', 3) << " mrr=" << QString::number(mrr, 'f', 3)
            << " n=" << t.n << "\n";
    }
    out << "min recall@5 over languages: " << QString::number(totals.isEmpty() ? 0 : minRecall, 'f', 3) << "\n";
    return 0;
}
