// Search and category quality of the lexical sentence embedder, through the
// services the application uses.
//   bench_embed_quality EVAL.json [--cache DIR] [--shared X] [--dimension N] [--set NAME=VALUE] [--verbose]
// EVAL.json: {"prompts": [{"id", "lang", "text"}], "queries": [{"lang", "query", "relevant": [ids]}],
//             "categoryPrompts": [{"lang", "text", "category"}]} (the last part optional; a
// category of "general" marks a prompt that belongs to no category).
// Every query goes through SemanticSearchService::search over all prompts
// (language gate, 0.42 threshold, top 25). The language of a text is the one
// the set gives it, through a recogniser that looks the text up. Prints the
// diagnostics (results per query, ranking without the threshold) and the
// category results of VectorCategorizationService, then one line per
// language "lang recall@5=R mrr=M n=N" and a last line
// "min recall@5 over languages: R".
#include "core/language/AILanguageSupportService.h"
#include "core/language/CategoryDefinition.h"
#include "core/language/SemanticSearchService.h"
#include "core/language/VectorCategorizationService.h"
#include "core/settings/UserDefaults.h"
#include "core/text/TextFolding.h"
#include "platform/LanguageRecognizer.h"
#include "platform/hunspell/HunspellCompoundWords.h"
#include "platform/lexical/LexicalSentenceEmbedder.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>
#include <optional>

using namespace kestrum;
using kestrum::lexical::LexicalEmbedderOptions;
using kestrum::lexical::LexicalSentenceEmbedder;

namespace {

// Answers with the language the evaluation set gives each text; texts it
// does not know get no answer (the search then assumes English, as it does
// for a text the real recogniser cannot place).
class EvalSetRecognizer final : public LanguageRecognizer {
public:
    // Adding a text again replaces its language. The search loop relies on this when the same
    // query occurs under two languages.
    void add(const QString& text, const QString& language) { m_languages.insert(text.trimmed(), language); }
    // Trims the text as add() does, so "red car" and " red car\n" find the same entry; the match
    // is otherwise exact, including case.
    std::optional<QString> dominantLanguage(const QString& text) const override
    {
        const auto it = m_languages.constFind(text.trimmed());
        if (it == m_languages.constEnd())
            return std::nullopt;
        return *it;
    }

private:
    QHash<QString, QString> m_languages;
};

// Sums for one language, divided by n only when printed. The threshold search fills every field;
// the ranking pass uses the same type but leaves returned and unrelated at zero.
struct SearchTotals {
    double recall = 0, mrr = 0;
    int n = 0;
    int returned = 0, unrelated = 0; // prompts above the threshold; of them, not relevant
};

// A prompt with a real category raises n and exactly one of the four right/wrong counters or
// fallback, so those five add up to n, and correct equals keywordRight plus semanticRight. Prompts
// expected to have no category are kept out of n and counted in the none fields.
struct CategoryTotals {
    int n = 0, correct = 0;
    int keywordRight = 0, keywordWrong = 0;
    int semanticRight = 0, semanticWrong = 0;
    int fallback = 0;
    // Prompts that belong to no category.
    int none = 0, noneAssigned = 0, noneByKeyword = 0;
};

// Three decimals, or "-" when there is nothing to divide by: ratio(3, 4) gives "0.750" and
// ratio(0, 0) gives "-".
QString ratio(int a, int b)
{
    return b ? QString::number(double(a) / b, 'f', 3) : QStringLiteral("-");
}

} // namespace

// Returns 0 after a full run or a pair comparison, 2 when the evaluation file is not given or
// cannot be opened, and 1 when the category steps below disagree with categorize(). In that last
// case the recall lines are not printed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString evalPath;
    LexicalEmbedderOptions options;
    bool verbose = false;
    // An option with a value takes the next argument through ++i, so the value is not read again
    // as an option or a path. If several plain arguments are given, the last one becomes the path.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--cache" && i + 1 < args.size())
            options.cacheDirectory = args[++i];
        else if (args[i] == "--shared" && i + 1 < args.size())
            options.weights.sharedComponent = args[++i].toDouble(); // diagnostics: calibration sweeps
        else if (args[i] == "--dimension" && i + 1 < args.size())
            options.weights.dimension = args[++i].toUInt(); // diagnostics: size sweeps
        else if (args[i] == "--set" && i + 1 < args.size()) {
            // diagnostics: evidence sweeps, "name=value" (use a fresh --cache)
            const QStringList kv = args[++i].split(u'=');
            const double x = kv.value(1).toDouble();
            auto& w = options.weights;
            // Maps names to the addresses of the weights inside options, so a write through the
            // pointer changes the options directly. Only double members fit here; the whole-number
            // settings are matched by name below. A new double weight needs an entry here before
            // --set can reach it.
            const QHash<QString, double*> fields = {
                {"own", &w.own}, {"thesaurus", &w.thesaurus}, {"wordNet", &w.wordNet}, {"gloss", &w.gloss},
                {"glossHypernym", &w.glossHypernym}, {"synonym", &w.synonym}, {"generic", &w.generic},
                {"synset", &w.synset}, {"hypernymDecay", &w.hypernymDecay}, {"domain", &w.domain},
                {"related", &w.related}, {"lexFile", &w.lexFile}, {"translation", &w.translation},
                {"idfPower", &w.idfPower}, {"requestWord", &w.requestWord}, {"specificWords", &w.specificWords},
                {"generalityPower", &w.generalityPower}, {"unknownWord", &w.unknownWord},
                {"compoundModifier", &w.compoundModifier},
                {"sharedCoveragePower", &w.sharedCoveragePower}, {"loanword", &w.loanword}, {"centring", &w.centring}};
            // A name not in the table yields a null pointer and goes on to the whole-number
            // settings, where the value is cut: "maxSenses=3.9" stores 3. An unknown name is
            // reported and the run continues.
            if (double* f = fields.value(kv.value(0)))
                *f = x;
            else if (kv.value(0) == "maxFeaturesPerWord")
                w.maxFeaturesPerWord = int(x);
            else if (kv.value(0) == "hypernymDepth")
                w.hypernymDepth = int(x);
            else if (kv.value(0) == "maxTranslations")
                w.maxTranslations = int(x);
            else if (kv.value(0) == "maxSenses")
                w.maxSenses = int(x);
            else
                QTextStream(stderr) << "unknown weight " << kv.value(0) << "\n";
        }
        else if (args[i] == "--verbose")
            verbose = true;
        else
            evalPath = args[i];
    }
    QTextStream out(stdout);
    // Handled before any file is opened. After the five characters of "pair:" the rest is split at
    // every colon, so "pair:en:red car:blue car" gives the language "en" and the two texts, and
    // neither text may itself contain a colon.
    if (evalPath.startsWith("pair:")) {
        // diagnostics: "pair:LANG:TEXT A:TEXT B" prints their cosine and shared components
        const QStringList p = evalPath.mid(5).split(u':');
        LexicalSentenceEmbedder e(options);
        const auto a = e.vector(p.value(1), p.value(0));
        const auto b = e.vector(p.value(2), p.value(0));
        double d = 0, nonzeroA = 0, nonzeroB = 0;
        // The sum is a plain dot product, which equals the cosine when both vectors have length
        // one. If either text has no vector the loop does not run, and the missing side is printed
        // with -1 as its first component. The second vector must be at least as long as the first.
        for (qsizetype i = 0; a && b && i < a->size(); ++i) {
            d += a->at(i) * b->at(i);
            nonzeroA += a->at(i) != 0;
            nonzeroB += b->at(i) != 0;
        }
        out << "cos=" << d << " a0=" << (a ? a->at(0) : -1) << " b0=" << (b ? b->at(0) : -1) << " nonzero " << nonzeroA
            << "/" << nonzeroB << "\n";
        return 0;
    }
    QFile file(evalPath);
    if (evalPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "usage: bench_embed_quality EVAL.json [--cache DIR] [--shared X] [--dimension N] [--set NAME=VALUE] [--verbose]\n";
        return 2;
    }
    // Text that is not valid JSON gives an empty object. Every array is then empty, no category
    // part runs, and the last line reports a minimum of 0.000.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();

    EvalSetRecognizer recognizer;
    QList<SemanticSearchItem> items;
    // Search results come back as the UUIDs made below, while the evaluation set names relevant
    // prompts by its own string ids; this map leads from one to the other.
    QHash<QUuid, QString> idOf;
    QHash<QString, QString> textOf;
    quint64 revision = 0;
    for (const QJsonValue& v : root.value("prompts").toArray()) {
        const QJsonObject o = v.toObject();
        const QString id = o.value("id").toString();
        const QString text = o.value("text").toString();
        recognizer.add(text, o.value("lang").toString());
        SemanticSearchItem item;
        item.id = QUuid::createUuid();
        // Counts up from 1, so no two items share a revision.
        item.textRevision = ++revision;
        item.providerText = text;
        idOf.insert(item.id, id);
        textOf.insert(id, text);
        items.append(item);
    }
    const QJsonArray queries = root.value("queries").toArray();

    // The availability map lives in a throw-away settings file.
    QTemporaryDir settingsDir;
    UserDefaults defaults(settingsDir.filePath("bench.conf"));
    LexicalSentenceEmbedder embedder(options);
    AILanguageSupportService languages(embedder, defaults);
    SemanticSearchService search(languages, embedder, recognizer);

    if (verbose) {
        // Words of the set the lexicon does not know: a known word alone gets
        // the shared component (dimension 0), an unknown one does not.
        QMap<QString, QMap<QString, int>> unknown;
        // For each language, first counts the unknown words and second all the words tried. Both
        // count occurrences, whereas the printed list names each unknown word once: with "foo"
        // unknown, "foo foo bar" gives 2/3 and lists foo a single time.
        QMap<QString, QPair<int, int>> coverage;
        // Lowercases the text, splits it at runs of characters that are neither letters nor
        // digits, and embeds each word by itself. Words shorter than three UTF-16 units are left
        // out of both counts, so "Inline-code v2" tries "inline" and "code" only.
        auto probe = [&](const QString& text, const QString& lang) {
            // Static so that the pattern is built once and not for every prompt and query.
            static const QRegularExpression split(QStringLiteral("[^\\p{L}\\p{N}]+"));
            for (const QString& word : text.toLower().split(split, Qt::SkipEmptyParts)) {
                if (word.size() < 3)
                    continue;
                const auto v = embedder.vector(word, lang);
                // The order guards the access: component 0 is read only when a vector was returned
                // and is not empty.
                const bool known = v && !v->isEmpty() && v->at(0) > 0;
                ++coverage[lang].second;
                if (!known) {
                    ++coverage[lang].first;
                    ++unknown[lang][word];
                }
            }
        };
        for (const QJsonValue& v : root.value("prompts").toArray())
            probe(v.toObject().value("text").toString(), v.toObject().value("lang").toString());
        for (const QJsonValue& v : queries)
            probe(v.toObject().value("query").toString(), v.toObject().value("lang").toString());
        for (auto it = unknown.cbegin(); it != unknown.cend(); ++it) {
            out << "unknown " << it.key() << " " << coverage[it.key()].first << "/" << coverage[it.key()].second << ":";
            for (auto w = it->cbegin(); w != it->cend(); ++w)
                out << " " << w.key();
            out << "\n";
        }
    }

    QMap<QString, SearchTotals> totals;
    for (const QJsonValue& v : queries) {
        const QJsonObject q = v.toObject();
        const QString lang = q.value("lang").toString();
        const QString query = q.value("query").toString();
        QSet<QString> relevant;
        for (const QJsonValue& r : q.value("relevant").toArray())
            relevant.insert(r.toString());
        SearchTotals& t = totals[lang];
        // Counted before the test for relevant ids, so a query that lists none still adds to n and
        // contributes zero to both averages. Leaving the loop there also keeps the later division
        // by relevant.size() away from zero.
        ++t.n;
        if (relevant.isEmpty())
            continue;
        // A query two languages share ("landing page html" in en and it)
        // is in the language of the query being run.
        recognizer.add(query, lang);
        const QList<QUuid> found = search.search(query, items);
        // The list is read as best match first. With relevant prompts a and b and the results x,
        // a, y, b, foundTop5 becomes 2 and rr becomes 1/2, from the first hit at position 2. Zero
        // serves as "no hit yet" for rr, since every reciprocal rank is above zero.
        int foundTop5 = 0;
        double rr = 0;
        for (int rank = 0; rank < found.size(); ++rank) {
            if (relevant.contains(idOf.value(found[rank]))) {
                if (rank < 5)
                    ++foundTop5;
                if (rr == 0)
                    rr = 1.0 / (rank + 1);
            }
        }
        // Unlike recall, these two count the whole result list, not just its first five entries.
        t.returned += int(found.size());
        for (const QUuid& id : found)
            t.unrelated += relevant.contains(idOf.value(id)) ? 0 : 1;
        // Divides by all the relevant ids, so a query with more than five of them cannot reach 1:
        // with eight, the best possible value is 5/8 = 0.625. Duplicate ids in the evaluation set
        // collapse in the QSet and count once.
        t.recall += double(foundTop5) / relevant.size();
        t.mrr += rr;
        if (verbose && foundTop5 < relevant.size()) {
            out << "miss " << lang << " \"" << query << "\": " << found.size() << " above threshold;";
            for (int rank = 0; rank < std::min<qsizetype>(3, found.size()); ++rank)
                out << " top" << rank + 1 << "=" << idOf.value(found[rank]);
            out << "\n";
        }
    }

    // The result lines come last, after the diagnostics, so that the last
    // line of the output is the minimum recall@5.
    QString results;
    {
        QTextStream r(&results);
        // Starts at the highest possible recall, so the first language always sets or equals it.
        // With 0.9 for one language and 0.8 for another the last line shows 0.800; with no queries
        // at all 0 is printed instead of this start value.
        double minRecall = 1.0;
        for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
            const SearchTotals& t = it.value();
            const double recall = t.n ? t.recall / t.n : 0;
            const double mrr = t.n ? t.mrr / t.n : 0;
            minRecall = std::min(minRecall, recall);
            r << it.key() << " recall@5=" << QString::number(recall, 'f', 3) << " mrr=" << QString::number(mrr, 'f', 3)
              << " n=" << t.n << "\n";
        }
        r << "min recall@5 over languages: " << QString::number(totals.isEmpty() ? 0 : minRecall, 'f', 3) << "\n";
    }
    // Both successful ends of the full evaluation go through here, with or without category
    // prompts, so the recall lines follow all other standard output.
    auto finish = [&]() {
        out << results;
        return 0;
    };
    // What a user sees besides the wanted prompt: results per query above
    // the threshold, and how many of them are not the relevant ones.
    out << "results per query at 0.42:";
    // Averages per query: 12 results over 3 queries, 6 of them not relevant, print as 4.0/2.0.
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        const SearchTotals& t = it.value();
        out << " " << it.key() << "=" << QString::number(t.n ? double(t.returned) / t.n : 0, 'f', 1) << "/"
            << QString::number(t.n ? double(t.unrelated) / t.n : 0, 'f', 1);
    }
    out << " (returned/not relevant)\n";

    // Diagnostics: ranking alone, without the threshold, by the cosine of the
    // vectors among the prompts of the query's language.
    {
        QHash<QString, QString> langOf;
        // A prompt without a vector gets no entry, so it can never be ranked; a query that wants
        // it counts it as missed.
        QHash<QString, SentenceVector> vectorOf;
        for (const QJsonValue& v : root.value("prompts").toArray()) {
            const QJsonObject o = v.toObject();
            langOf.insert(o.value("id").toString(), o.value("lang").toString());
            if (auto vec = embedder.vector(o.value("text").toString(), o.value("lang").toString()))
                vectorOf.insert(o.value("id").toString(), *vec);
        }
        // Divides by the lengths, so the vectors need not be normalised: (3, 4) and (3, 0) give 9
        // / sqrt(25 * 9) = 0.6. A vector of zeros yields 0 instead of a division by zero, and with
        // unequal sizes only the common components count.
        auto cosine = [](const SentenceVector& a, const SentenceVector& b) {
            double d = 0, na = 0, nb = 0;
            for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
                d += a[i] * b[i];
                na += a[i] * a[i];
                nb += b[i] * b[i];
            }
            return na > 0 && nb > 0 ? d / std::sqrt(na * nb) : 0.0;
        };
        QMap<QString, SearchTotals> ranked;
        // Sums the cosine of every relevant prompt ranked for a query, whatever its position, for
        // the mean printed at the end of the block.
        double relevantScore = 0;
        int relevantCount = 0;
        for (const QJsonValue& v : queries) {
            const QJsonObject q = v.toObject();
            const QString lang = q.value("lang").toString();
            SearchTotals& t = ranked[lang];
            // Raised before the vector is requested, so a query the embedder cannot place counts
            // as a complete miss instead of dropping out of the average.
            ++t.n;
            const auto qv = embedder.vector(q.value("query").toString(), lang);
            if (!qv)
                continue;
            QSet<QString> relevant;
            for (const QJsonValue& r : q.value("relevant").toArray())
                relevant.insert(r.toString());
            std::vector<std::pair<double, QString>> scored;
            for (auto it = vectorOf.cbegin(); it != vectorOf.cend(); ++it) {
                // Only prompts in the query's language compete. A relevant id from another
                // language is never scored, yet it stays in relevant.size() and so lowers the
                // recall.
                if (langOf.value(it.key()) == lang)
                    scored.emplace_back(cosine(*qv, it.value()), it.key());
            }
            // Highest cosine first, with equal scores ordered by id. Without the second key, ties
            // would follow the iteration order of the QHash, which can change from run to run, and
            // the figures with it.
            std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first > b.first : a.second < b.second;
            });
            int top5 = 0;
            double rr = 0;
            for (std::size_t rank = 0; rank < scored.size(); ++rank) {
                if (!relevant.contains(scored[rank].second))
                    continue;
                relevantScore += scored[rank].first;
                ++relevantCount;
                if (rank < 5)
                    ++top5;
                if (rr == 0)
                    rr = 1.0 / double(rank + 1);
            }
            // The test for an empty list protects scored[0] below. One line is printed for each
            // relevant prompt, including those that did reach the first five.
            if (verbose && top5 < relevant.size() && !scored.empty()) {
                for (std::size_t rank = 0; rank < scored.size(); ++rank) {
                    if (relevant.contains(scored[rank].second))
                        out << "rank " << lang << " \"" << q.value("query").toString() << "\": relevant at "
                            << rank + 1 << " cos=" << QString::number(scored[rank].first, 'f', 3) << "; top1 "
                            << scored[0].second << " cos=" << QString::number(scored[0].first, 'f', 3) << "\n";
                }
            }
            if (!relevant.isEmpty())
                t.recall += double(top5) / relevant.size();
            t.mrr += rr;
        }
        out << "without threshold:";
        for (auto it = ranked.cbegin(); it != ranked.cend(); ++it)
            out << " " << it.key() << "=" << QString::number(it->n ? it->recall / it->n : 0, 'f', 3) << "/"
                << QString::number(it->n ? it->mrr / it->n : 0, 'f', 3);
        out << " (recall@5/mrr); mean cosine of relevant pairs "
            << QString::number(relevantCount ? relevantScore / relevantCount : 0, 'f', 3) << "\n";
    }

    const QJsonArray categoryPrompts = root.value("categoryPrompts").toArray();
    // Without category prompts the run ends here, still printing the recall lines.
    if (categoryPrompts.isEmpty())
        return finish();
    const QString fallback = CategoryDefinition::fallbackName();
    // Compound heads as the application finds them.
    const HunspellCompoundWords compounds;
    // Receives the address of compounds, which is declared first and therefore outlives this
    // service. It shares the embedder and the language service with the search above.
    VectorCategorizationService categories(languages, embedder, &compounds);
    QMap<QString, CategoryTotals> perLanguage;
    for (const QJsonValue& v : categoryPrompts) {
        const QJsonObject o = v.toObject();
        const QString lang = o.value("lang").toString();
        const QString text = o.value("text").toString();
        const QString expected = o.value("category").toString();
        CategoryTotals& t = perLanguage[lang];
        // The same rule as categorize(), step by step, to tell the paths apart.
        const QString folded = TextFolding::fold(text);
        QString got = fallback;
        bool byKeyword = false;
        // A keyword match wins, and the semantic step is asked only when there is none; if neither
        // answers, the fallback stays. Both steps take the folded text, whereas categorize() below
        // is given the original.
        if (auto key = categories.bestKeywordCategory(folded)) {
            got = *key;
            byKeyword = true;
        } else if (auto key = categories.bestSemanticCategory(folded)) {
            got = *key;
        }
        // Guards the copy of the rule above: if categorize() changes its order or conditions and
        // this loop does not follow, the run stops at the first differing prompt instead of
        // crediting results to the wrong path.
        if (got != categories.categorize(text)) {
            QTextStream(stderr) << "category paths disagree with categorize()\n";
            return 1;
        }
        const bool right = got == expected;
        // For these prompts the only right answer is the fallback, so any other result is a false
        // category. They must not reach n, or they would change the accuracy.
        if (expected == fallback) {
            ++t.none;
            if (got != fallback)
                ++t.noneAssigned;
            if (byKeyword)
                ++t.noneByKeyword;
        } else {
            ++t.n;
            if (right)
                ++t.correct;
            // The fallback is tested first, so a prompt that was given no category counts as
            // neither a right nor a wrong match of either path. The conditional expressions below
            // pick the counter itself, and the increment acts on that field.
            if (got == fallback)
                ++t.fallback;
            else if (byKeyword)
                ++(right ? t.keywordRight : t.keywordWrong);
            else
                ++(right ? t.semanticRight : t.semanticWrong);
        }
        if (verbose && !right)
            out << "category " << lang << " expected=" << expected << " got=" << got
                << (byKeyword ? " (keyword)" : "") << " \"" << text << "\"\n";
    }
    // Adds up raw counts, so a language weighs as much as it has prompts: 9 of 10 in one and 1 of
    // 2 in another give 10/12 = 0.833, not the mean of 0.9 and 0.5. Just the five counters needed
    // for the closing line are summed.
    CategoryTotals all;
    for (auto it = perLanguage.cbegin(); it != perLanguage.cend(); ++it) {
        const CategoryTotals& t = it.value();
        out << it.key() << " category accuracy=" << ratio(t.correct, t.n) << " n=" << t.n
            << " keyword right/wrong=" << t.keywordRight << "/" << t.keywordWrong
            << " semantic right/wrong=" << t.semanticRight << "/" << t.semanticWrong << " general=" << t.fallback
            << " | no-category prompts given a category=" << ratio(t.noneAssigned, t.none) << " (by keyword " << t.noneByKeyword << ") n=" << t.none << "\n";
        all.n += t.n;
        all.correct += t.correct;
        all.none += t.none;
        all.noneAssigned += t.noneAssigned;
        all.noneByKeyword += t.noneByKeyword;
    }
    // The semantic share is what remains after the keyword matches: of 10 prompts without a
    // category, 3 given one and 1 of those by keyword print 0.300, 0.100 and 0.200. This holds as
    // long as a keyword match never returns the fallback name itself.
    out << "category accuracy over languages: " << ratio(all.correct, all.n)
        << "; false-category rate: " << ratio(all.noneAssigned, all.none)
        << " (keyword " << ratio(all.noneByKeyword, all.none) << ", semantic "
        << ratio(all.noneAssigned - all.noneByKeyword, all.none) << ")\n";
    return finish();
}
