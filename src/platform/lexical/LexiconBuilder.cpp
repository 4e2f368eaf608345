#include "LexiconBuilder.h"

#include "BilingualDictionaryReader.h"
#include "FunctionWords.h"
#include "GlossWords.h"
#include "LexicalText.h"
#include "SnowballStemmer.h"
#include "ThesaurusReader.h"
#include "WordNetDatabase.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kestrum::lexical {

namespace {

using Feature = std::pair<std::uint64_t, float>;

// Evidence comes in blocks (the word itself, its thesaurus groups, its
// WordNet meanings); each block is normalised on its own and then weighted,
// so a word listed in hundreds of thesaurus groups does not drown its
// WordNet meanings, nor the other way round.
enum Block : std::uint64_t { OwnBlock = 0, ThesaurusBlock = 1, WordNetBlock = 2, GlossBlock = 3 };
constexpr int kBlockShift = 62;
constexpr std::uint64_t kIdMask = (std::uint64_t(1) << kBlockShift) - 1;

std::uint64_t tagged(std::uint64_t id, Block b)
{
    return (id & kIdMask) | (static_cast<std::uint64_t>(b) << kBlockShift);
}

std::uint64_t idFeature(char tag, std::uint64_t id)
{
    std::uint64_t x = id * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(tag) * 0xD1B54A32D192ED03ULL;
    x ^= x >> 31;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 29;
    return tagged(x == 0 ? 1 : x, WordNetBlock);
}

// The words of one language and the features gathered for each.
class Collector {
public:
    Collector(const LexicalSources& sources, const LexicalWeights& weights)
        : m_weights(weights)
        , m_stemmer(sources.snowballAlgorithm)
    {
    }

    QString stem(const QString& folded)
    {
        auto it = m_stemCache.constFind(folded);
        if (it != m_stemCache.constEnd())
            return *it;
        const QString s = m_stemmer.stem(folded);
        m_stemCache.insert(folded, s);
        return s;
    }

    std::uint64_t lemmaFeature(const QString& folded) { return LexicalText::hash(u"s", stem(folded)); }

    std::uint32_t entryFor(const QString& folded)
    {
        auto it = m_index.constFind(folded);
        if (it != m_index.constEnd())
            return *it;
        const auto e = static_cast<std::uint32_t>(m_entries.size());
        m_index.insert(folded, e);
        m_forms.push_back(folded);
        m_entries.emplace_back();
        add(e, tagged(lemmaFeature(folded), OwnBlock), 1.0);
        return e;
    }

    std::optional<std::uint32_t> existing(const QString& folded) const
    {
        auto it = m_index.constFind(folded);
        if (it == m_index.constEnd())
            return std::nullopt;
        return *it;
    }

    void add(std::uint32_t e, std::uint64_t feature, double weight)
    {
        auto& f = m_entries[e];
        f.emplace_back(feature, static_cast<float>(weight));
        if (f.size() >= 1536)
            compact(f, 400);
    }

    static void compact(std::vector<Feature>& f, std::size_t keep)
    {
        std::sort(f.begin(), f.end(), [](const Feature& a, const Feature& b) { return a.first < b.first; });
        std::size_t out = 0;
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (out > 0 && f[out - 1].first == f[i].first)
                f[out - 1].second += f[i].second;
            else
                f[out++] = f[i];
        }
        f.resize(out);
        if (f.size() > keep) {
            std::nth_element(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(keep), f.end(),
                             [](const Feature& a, const Feature& b) { return a.second > b.second; });
            f.resize(keep);
        }
    }

    std::vector<std::vector<Feature>>& entries() { return m_entries; }
    const std::vector<QString>& forms() const { return m_forms; }

private:
    const LexicalWeights& m_weights;
    SnowballStemmer m_stemmer;
    QHash<QString, QString> m_stemCache;
    QHash<QString, std::uint32_t> m_index;
    std::vector<QString> m_forms;
    std::vector<std::vector<Feature>> m_entries;
};

QStringList singleFolded(const QStringList& terms)
{
    QStringList out;
    for (const QString& t : terms) {
        const QString f = LexicalText::fold(t);
        if (LexicalText::isSingleWord(f) && !out.contains(f))
            out << f;
    }
    return out;
}

void addThesaurus(Collector& c, const QString& path, const LexicalWeights& w)
{
    QSet<std::uint64_t> seenGroups;
    ThesaurusReader::read(path, [&](const ThesaurusGroup& g) {
        const QString head = LexicalText::fold(g.headword);
        if (!LexicalText::isSingleWord(head))
            return;
        QStringList members = singleFolded(g.synonyms);
        members.removeAll(head);
        const QStringList generics = singleFolded(g.genericTerms);
        QStringList key = members;
        key << head;
        key.sort();
        const std::uint64_t gid = LexicalText::hash(u"g", key.join(u'|'));
        const double share = 1.0 / std::sqrt(static_cast<double>(members.size() + 1));

        const std::uint32_t e = c.entryFor(head);
        c.add(e, tagged(gid, ThesaurusBlock), w.group);
        for (const QString& m : members)
            c.add(e, tagged(c.lemmaFeature(m), ThesaurusBlock), w.synonym * share);
        const double genericShare = generics.isEmpty() ? 0 : 1.0 / std::sqrt(static_cast<double>(generics.size()));
        for (const QString& m : generics)
            c.add(e, tagged(c.lemmaFeature(m), ThesaurusBlock), w.generic * genericShare);

        // The group also tells every member about the headword, once per group.
        if (seenGroups.contains(gid))
            return;
        seenGroups.insert(gid);
        const std::uint64_t headFeature = c.lemmaFeature(head);
        for (const QString& m : members) {
            // Weaker than the member's own entry: it is one of many groups
            // that happen to list it.
            const std::uint32_t me = c.entryFor(m);
            c.add(me, tagged(gid, ThesaurusBlock), 0.5 * w.group);
            c.add(me, tagged(headFeature, ThesaurusBlock), 0.5 * w.synonym * share);
        }
    });
}

void addGloss(Collector& c, std::uint32_t e, const GlossWords* glosses, WordNetDatabase::SynsetId synset,
              double weight)
{
    if (!glosses || weight <= 0)
        return;
    for (const auto& [stem, share] : glosses->words(synset))
        c.add(e, tagged(stem, GlossBlock), weight * share);
}

void addWordNetMeanings(Collector& c, std::uint32_t e, const WordNetDatabase& wn, const GlossWords* glosses,
                        const QString& lemma, double scale, bool ownLanguage, const LexicalWeights& w)
{
    auto senses = wn.senses(lemma);
    if (senses.empty())
        return;
    if (static_cast<int>(senses.size()) > w.maxSenses)
        senses.resize(static_cast<std::size_t>(w.maxSenses));
    double total = 0;
    for (const auto& s : senses)
        total += s.prior;
    for (const auto& s : senses) {
        const WordNetDatabase::Synset* syn = wn.synset(s.synset);
        if (!syn)
            continue;
        const double p = scale * s.prior / total;
        c.add(e, idFeature('w', s.synset), w.synset * p);
        addGloss(c, e, glosses, s.synset, w.glossWord * p);
        c.add(e, idFeature('x', static_cast<std::uint64_t>(syn->lexFile)), w.lexFile * p);
        for (auto d : syn->domains)
            c.add(e, idFeature('d', d), w.domain * p);
        for (auto r : syn->related)
            c.add(e, idFeature('w', r), w.related * p);
        if (ownLanguage) {
            QStringList others;
            for (const QString& m : syn->words) {
                if (m != lemma && LexicalText::isSingleWord(m))
                    others << m;
            }
            for (const QString& m : others)
                c.add(e, tagged(c.lemmaFeature(m), WordNetBlock),
                      w.synsetMember * p / std::sqrt(static_cast<double>(others.size())));
        }
        std::vector<WordNetDatabase::SynsetId> frontier = syn->hypernyms;
        double level = p;
        for (int depth = 1; depth <= w.hypernymDepth && !frontier.empty(); ++depth) {
            level *= w.hypernymDecay;
            const double share = level / std::sqrt(static_cast<double>(frontier.size()));
            std::vector<WordNetDatabase::SynsetId> next;
            for (auto h : frontier) {
                c.add(e, idFeature('w', h), w.synset * share);
                if (depth <= w.glossHypernymDepth)
                    addGloss(c, e, glosses, h, w.glossWord * w.glossHypernym * p / std::sqrt(static_cast<double>(frontier.size())));
                const auto* hs = wn.synset(h);
                if (!hs)
                    continue;
                if (depth <= 2) {
                    for (auto d : hs->domains)
                        c.add(e, idFeature('d', d), w.domain * share);
                }
                for (auto n : hs->hypernyms) {
                    if (next.size() < 6 && std::find(next.begin(), next.end(), n) == next.end())
                        next.push_back(n);
                }
            }
            frontier = std::move(next);
        }
    }
}

QString englishKey(QString t)
{
    t = t.toLower().simplified();
    if (t.startsWith(QLatin1String("to ")))
        t = t.mid(3);
    t.replace(u' ', u'_');
    return t;
}

} // namespace

LexiconBuilder::LexiconBuilder(LexicalWeights weights)
    : m_weights(weights)
{
}

std::optional<LexiconImage> LexiconBuilder::build(const LexicalSources& sources) const
{
    const LexicalWeights& w = m_weights;
    Collector c(sources, w);

    for (const QString& th : sources.thesauri)
        addThesaurus(c, th, w);

    std::shared_ptr<WordNetDatabase> wn;
    if (!sources.wordNetDir.isEmpty()) {
        wn = std::make_shared<WordNetDatabase>();
        if (!wn->load(sources.wordNetDir))
            wn.reset();
    }
    const bool english = sources.language == QLatin1String("en");
    // English definitions share their stems with English words; other
    // languages see them as a feature space of their own.
    std::unique_ptr<GlossWords> glosses;
    if (wn && w.gloss > 0)
        glosses = std::make_unique<GlossWords>(*wn, english ? u"s" : u"e", !english);
    if (wn && english) {
        for (const QString& lemma : wn->lemmas()) {
            if (!LexicalText::isSingleWord(lemma))
                continue;
            const std::uint32_t e = c.entryFor(LexicalText::fold(lemma));
            addWordNetMeanings(c, e, *wn, glosses.get(), lemma, 1.0, true, w);
        }
    } else if (wn) {
        // Each word's English translations with how many entries and lists
        // give them: a meaning several sources agree on ("лук": onion
        // through Zwiebel, oignon and cipolla) comes before one a single
        // entry lists.
        QHash<QString, QList<QPair<QString, int>>> toEnglish;
        auto vote = [](QList<QPair<QString, int>>& target, const QString& k) {
            for (auto& [t, n] : target) {
                if (t == k) {
                    ++n;
                    return;
                }
            }
            target.append({k, 1});
        };
        for (const auto& list : sources.bilingual) {
            BilingualDictionaryReader::read(list.indexPath, list.dataPath,
                                            [&](const QString& head, const QStringList& translations) {
                if (list.towardEnglish) {
                    const QString f = LexicalText::fold(head);
                    if (!LexicalText::isSingleWord(f))
                        return;
                    auto& target = toEnglish[f];
                    for (const QString& t : translations)
                        vote(target, englishKey(t));
                } else {
                    const QString k = englishKey(head);
                    for (const QString& t : translations) {
                        const QString f = LexicalText::fold(t);
                        if (!LexicalText::isSingleWord(f))
                            continue;
                        vote(toEnglish[f], k);
                    }
                }
            });
        }
        // Words the direct lists miss can still reach English through a
        // third language. Only those: a word the direct lists translate
        // keeps their meanings, which the longer road (two lists, each with
        // several translations per word) would blur.
        QSet<QString> direct;
        for (auto it = toEnglish.cbegin(); it != toEnglish.cend(); ++it)
            direct.insert(it.key());
        for (const auto& pivot : sources.pivots) {
            QHash<QString, QStringList> pivotToEnglish;
            BilingualDictionaryReader::read(pivot.toEnglish.indexPath, pivot.toEnglish.dataPath,
                                            [&](const QString& head, const QStringList& translations) {
                QStringList& target = pivotToEnglish[LexicalText::fold(head)];
                for (const QString& t : translations) {
                    const QString k = englishKey(t);
                    if (target.size() < w.maxTranslations && !target.contains(k))
                        target << k;
                }
            });
            BilingualDictionaryReader::read(pivot.toLanguage.indexPath, pivot.toLanguage.dataPath,
                                            [&](const QString& head, const QStringList& translations) {
                const auto english = pivotToEnglish.constFind(LexicalText::fold(head));
                if (english == pivotToEnglish.constEnd())
                    return;
                for (const QString& t : translations) {
                    const QString f = LexicalText::fold(t);
                    if (!LexicalText::isSingleWord(f) || direct.contains(f))
                        continue;
                    auto& target = toEnglish[f];
                    for (const QString& k : *english)
                        vote(target, k);
                }
            });
        }
        for (auto it = toEnglish.begin(); it != toEnglish.end(); ++it) {
            std::stable_sort(it->begin(), it->end(), [](const auto& a, const auto& b) { return a.second > b.second; });
            QStringList known;
            for (const auto& [k, votes] : std::as_const(*it)) {
                if (!wn->senses(k).empty())
                    known << k;
                if (known.size() >= w.maxTranslations)
                    break;
            }
            if (known.isEmpty())
                continue;
            const std::uint32_t e = c.entryFor(it.key());
            const double share = w.translation / std::sqrt(static_cast<double>(known.size()));
            for (const QString& k : known)
                addWordNetMeanings(c, e, *wn, glosses.get(), k, share, false, w);
        }
    }

    auto& entries = c.entries();
    const auto& forms = c.forms();
    if (entries.empty())
        return std::nullopt;

    // idf over the words of the lexicon: a feature shared by many words (a
    // very general hypernym) says little about a text.
    std::unordered_map<std::uint64_t, std::uint32_t> df;
    for (auto& f : entries) {
        Collector::compact(f, 400);
        for (const auto& [id, weight] : f)
            ++df[id];
    }
    const double n = static_cast<double>(entries.size());
    const QSet<QString>& stop = FunctionWords::stopWords(sources.language);
    const QSet<QString>& request = FunctionWords::requestWords(sources.language);

    LexiconImage image;
    image.dimension = w.dimension;
    image.mean.assign(w.dimension, 0.0f);
    std::vector<double> dense(w.dimension, 0.0);
    std::vector<std::uint32_t> touched;
    std::vector<std::vector<std::pair<std::uint16_t, float>>> hashed(entries.size());

    auto toBuckets = [&](const std::vector<Feature>& f, std::vector<std::pair<std::uint16_t, float>>& out) {
        touched.clear();
        for (const auto& [id, weight] : f) {
            // The block bits are not part of the feature: the same lemma
            // from two blocks lands in the same place.
            const std::uint64_t plain = id & kIdMask;
            const auto b = LexicalText::bucket(plain, w.dimension);
            const double sign = LexicalText::sign(plain);
            if (dense[b] == 0.0)
                touched.push_back(b);
            dense[b] += sign * weight;
        }
        double norm = 0;
        for (auto b : touched)
            norm += dense[b] * dense[b];
        norm = std::sqrt(norm);
        out.clear();
        for (auto b : touched) {
            if (norm > 0 && dense[b] != 0.0)
                out.emplace_back(static_cast<std::uint16_t>(b), static_cast<float>(dense[b] / norm));
            dense[b] = 0.0;
        }
    };

    std::size_t counted = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (stop.contains(forms[i]))
            continue;
        auto& f = entries[i];
        const double distinctFeatures = static_cast<double>(f.size());
        double blockNorm[4] = {0, 0, 0, 0};
        for (auto& [id, weight] : f) {
            weight = static_cast<float>(weight * std::pow(std::log(1.0 + n / df[id]), w.idfPower));
            blockNorm[id >> kBlockShift] += double(weight) * weight;
        }
        const double blockWeight[4] = {w.own, w.thesaurus, w.wordNet, w.gloss};
        for (auto& [id, weight] : f) {
            const auto b = id >> kBlockShift;
            weight = static_cast<float>(weight * blockWeight[b] / std::sqrt(blockNorm[b]));
        }
        const std::size_t keep = static_cast<std::size_t>(w.maxFeaturesPerWord);
        if (f.size() > keep) {
            std::nth_element(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(keep), f.end(),
                             [](const Feature& a, const Feature& b) { return a.second > b.second; });
            f.resize(keep);
        }
        toBuckets(f, hashed[i]);
        const double specificity =
            std::clamp(std::pow(w.specificWords / std::max(distinctFeatures, 1.0), w.generalityPower),
                       w.minimumSpecificity, 1.0);
        const float scale = static_cast<float>(specificity * (request.contains(forms[i]) ? w.requestWord : 1.0));
        for (auto& [b, v] : hashed[i]) {
            v *= scale;
            image.mean[b] += v;
        }
        ++counted;
    }
    if (counted > 0) {
        for (float& m : image.mean)
            m /= static_cast<float>(counted);
    }
    // Stop words the sources did not list still need their (empty) entry.
    std::vector<QString> allForms = forms;
    for (const QString& s : stop) {
        if (!c.existing(s)) {
            allForms.push_back(s);
            hashed.emplace_back();
        }
    }

    // Inflected forms reach a lemma through its Snowball stem; words that
    // share a stem share the average of their vectors.
    QHash<QString, std::vector<std::uint32_t>> byStem;
    for (std::uint32_t i = 0; i < forms.size(); ++i) {
        if (stop.contains(forms[i]) || hashed[i].empty())
            continue;
        byStem[c.stem(forms[i])].push_back(i);
    }
    std::vector<std::pair<QString, std::uint32_t>> stemEntries;
    for (auto it = byStem.begin(); it != byStem.end(); ++it) {
        auto& members = it.value();
        if (members.size() == 1) {
            stemEntries.emplace_back(it.key(), members.front());
            continue;
        }
        std::sort(members.begin(), members.end(), [&](std::uint32_t a, std::uint32_t b) {
            return forms[a].size() != forms[b].size() ? forms[a].size() < forms[b].size() : forms[a] < forms[b];
        });
        if (members.size() > 8)
            members.resize(8);
        std::vector<Feature> merged;
        double memberLength = 0;
        for (auto m : members) {
            double squares = 0;
            for (const auto& [b, v] : hashed[m]) {
                merged.emplace_back(b, v);
                squares += double(v) * v;
            }
            memberLength += std::sqrt(squares);
        }
        // The merged vector is as long as its members on average, so the
        // scaling of general and request words survives the merge.
        memberLength /= static_cast<double>(members.size());
        // Buckets are already hashed: add them up directly.
        touched.clear();
        for (const auto& [b, v] : merged) {
            if (dense[b] == 0.0)
                touched.push_back(static_cast<std::uint32_t>(b));
            dense[b] += v;
        }
        std::vector<std::pair<std::uint16_t, float>> out;
        double norm = 0;
        for (auto b : touched)
            norm += dense[b] * dense[b];
        norm = std::sqrt(norm);
        std::vector<std::pair<std::uint16_t, float>> all;
        for (auto b : touched) {
            if (norm > 0 && dense[b] != 0.0)
                all.emplace_back(static_cast<std::uint16_t>(b), static_cast<float>(memberLength * dense[b] / norm));
            dense[b] = 0.0;
        }
        const std::size_t keep = static_cast<std::size_t>(w.maxFeaturesPerWord);
        if (all.size() > keep) {
            std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(keep), all.end(),
                             [](const auto& a, const auto& b) { return std::abs(a.second) > std::abs(b.second); });
            all.resize(keep);
        }
        stemEntries.emplace_back(it.key(), static_cast<std::uint32_t>(hashed.size()));
        hashed.push_back(std::move(all));
    }

    image.entryStarts.reserve(hashed.size() + 1);
    for (const auto& h : hashed) {
        image.entryStarts.push_back(static_cast<std::uint32_t>(image.features.size()));
        for (const auto& [b, v] : h) {
            const float q = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
            image.features.push_back({b, static_cast<std::int16_t>(std::lround(q))});
        }
    }
    image.entryStarts.push_back(static_cast<std::uint32_t>(image.features.size()));
    for (std::uint32_t i = 0; i < allForms.size(); ++i)
        image.forms.emplace_back(LexicalText::hash(u"f", allForms[i]), i);
    if (wn && english) {
        // Irregular English forms ("went", "children") point at their lemma.
        const auto& irregular = wn->exceptions();
        for (auto it = irregular.cbegin(); it != irregular.cend(); ++it) {
            const QString form = LexicalText::fold(it.key());
            if (!LexicalText::isSingleWord(form) || c.existing(form))
                continue;
            for (const QString& base : *it) {
                if (const auto e = c.existing(LexicalText::fold(base)); e && !hashed[*e].empty()) {
                    image.forms.emplace_back(LexicalText::hash(u"f", form), *e);
                    break;
                }
            }
        }
    }
    for (const auto& [s, e] : stemEntries)
        image.stems.emplace_back(LexicalText::hash(u"t", s), e);
    return image;
}

} // namespace kestrum::lexical
