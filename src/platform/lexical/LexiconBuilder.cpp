/*
 * Compiles a language's sources into a lexicon image: weighted, hashed vectors plus tables that
 * lead from word forms and stems to them. Meanings from thesauri and WordNet first gather as
 * features in a collector; these are then weighted by rarity, balanced between blocks, trimmed and
 * hashed into buckets. Words with a common stem get a shared vector, and at the end everything is
 * packed into 16-bit numbers. An entry's number is its index in the vector list throughout, so
 * entries may be appended but not reordered.
 */
#include "LexiconBuilder.h"

#include "EnglishTranslations.h"
#include "FunctionWords.h"
#include "GlossWords.h"
#include "LexiconCollector.h"
#include "LexicalText.h"
#include "WordMeanings.h"
#include "WordNetDatabase.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kestrum::lexical {

LexiconBuilder::LexiconBuilder(LexicalWeights weights)
    : m_weights(weights)
{
}

// Returns nothing when `quit` becomes true at one of the checks or when the sources yield no
// entries. `quit` may be null, and then the build runs to its end.
std::optional<LexiconImage> LexiconBuilder::build(const LexicalSources& sources, const std::atomic<bool>* quit) const
{
    // Looked at between the long steps: an application that quits does not
    // wait seconds for a lexicon it will not use.
    const auto stopped = [quit] { return quit && quit->load(std::memory_order_relaxed); };
    const LexicalWeights& w = m_weights;
    LexiconCollector c(sources);

    for (const QString& th : sources.thesauri) {
        if (stopped())
            return std::nullopt;
        WordMeanings::addThesaurus(c, th, w);
    }

    std::shared_ptr<WordNetDatabase> wn;
    if (!sources.wordNetDir.isEmpty() && !stopped()) {
        wn = std::make_shared<WordNetDatabase>();
        // A database that fails to load is treated as absent, and the lexicon is built from the
        // thesauri alone.
        if (!wn->load(sources.wordNetDir))
            wn.reset();
    }
    const bool english = sources.language == QLatin1String("en");
    // English definitions share their stems with English words; other
    // languages see them as a feature space of their own.
    std::unique_ptr<GlossWords> glosses;
    if (wn && w.gloss > 0)
        glosses = std::make_unique<GlossWords>(*wn, english ? u"s" : u"e", !english);
    if (stopped())
        return std::nullopt;
    std::size_t done = 0;
    if (wn && english) {
        for (const QString& lemma : wn->lemmas()) {
            // The flag is looked at once in 4096 words, which keeps the check out of the cost of
            // the loop.
            if (++done % 4096 == 0 && stopped())
                return std::nullopt;
            if (!LexicalText::isSingleWord(lemma))
                continue;
            const std::uint32_t e = c.entryFor(LexicalText::fold(lemma));
            WordMeanings::addWordNet(c, e, *wn, glosses.get(), lemma, 1.0, true, w);
        }
    } else if (wn) {
        for (const auto& [word, known] : EnglishTranslations::gather(sources, *wn, w)) {
            if (++done % 4096 == 0 && stopped())
                return std::nullopt;
            const std::uint32_t e = c.entryFor(word);
            // Many translations make each one less certain, so they share the weight: with
            // translation 0.7, one gets 0.7 and each of four gets 0.7 / 2 = 0.35.
            const double share = w.translation / std::sqrt(static_cast<double>(known.size()));
            for (const QString& k : known)
                WordMeanings::addWordNet(c, e, *wn, glosses.get(), k, share, false, w);
        }
    }

    // Both are references into the collector, and entries[i] holds the features of the word
    // forms[i].
    auto& entries = c.entries();
    const auto& forms = c.forms();
    if (entries.empty() || stopped())
        return std::nullopt;

    // idf over the words of the lexicon: a feature shared by many words (a
    // very general hypernym) says little about a text.
    std::unordered_map<std::uint64_t, std::uint32_t> df;
    // This has to finish for all entries before any weighting starts, because the weight of a
    // feature depends on how many entries contain it.
    for (auto& f : entries) {
        LexiconCollector::compact(f, 400);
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
    // Starts with one slot per entry; stop words and merged stem vectors are appended behind them
    // later.
    std::vector<std::vector<std::pair<std::uint16_t, float>>> hashed(entries.size());

    // Hashes features into buckets and scales the result to length 1. `dense` is shared scratch
    // space that must be all zero on entry, so each call clears just the buckets it touched
    // instead of the whole array.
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
            // Features that meet in one bucket add up with their signs, so collisions partly
            // cancel instead of always growing.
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
        // Stop words keep an empty vector and stay out of the mean, though their features did
        // count in the frequencies above.
        if (stop.contains(forms[i]))
            continue;
        auto& f = entries[i];
        // Taken before trimming, since the full number of features is what shows how general a
        // word is.
        const double distinctFeatures = static_cast<double>(f.size());
        double blockNorm[4] = {0, 0, 0, 0};
        for (auto& [id, weight] : f) {
            // With 10000 entries and idfPower 0.5, a feature found in 10 of them gets the factor
            // sqrt(ln 1001), about 2.63, and one found in 5000 gets sqrt(ln 3), about 1.05.
            weight = static_cast<float>(weight * std::pow(std::log(1.0 + n / df[id]), w.idfPower));
            blockNorm[id >> kBlockShift] += double(weight) * weight;
        }
        const double blockWeight[4] = {w.own, w.thesaurus, w.wordNet, w.gloss};
        // Gives each block the length of its own weight, however many features it has. Thesaurus
        // features of 3 and 4 have length 5, so with weight 0.5 they become 0.3 and 0.4.
        for (auto& [id, weight] : f) {
            const auto b = id >> kBlockShift;
            weight = static_cast<float>(weight * blockWeight[b] / std::sqrt(blockNorm[b]));
        }
        const std::size_t keep = static_cast<std::size_t>(w.maxFeaturesPerWord);
        if (f.size() > keep) {
            // Only the strongest features need to come first; their order does not matter, so a
            // full sort is not needed.
            std::nth_element(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(keep), f.end(),
                             [](const Feature& a, const Feature& b) { return a.second > b.second; });
            f.resize(keep);
        }
        toBuckets(f, hashed[i]);
        // With the default weights, 160 features give sqrt(40 / 160) = 0.5, 10 features would give
        // 2 and are held at 1, and 1000 would give 0.2 and are raised to 0.3.
        const double specificity =
            std::clamp(std::pow(w.specificWords / std::max(distinctFeatures, 1.0), w.generalityPower),
                       w.minimumSpecificity, 1.0);
        // The request factor comes after the clamp, so a request word can fall below
        // minimumSpecificity: 0.5 * 0.25 = 0.125.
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
    // A form and its empty vector are appended together, which keeps allForms and `hashed` in
    // step.
    for (const QString& s : stop) {
        if (!c.existing(s)) {
            allForms.push_back(s);
            hashed.emplace_back();
        }
    }

    // Inflected forms reach a lemma through its Snowball stem; words that
    // share a stem share the average of their vectors.
    QHash<QString, std::vector<std::uint32_t>> byStem;
    // Runs over `forms`, not `hashed`, which by now may be longer. Words with an empty vector are
    // left out, so they cannot pull down the average length of their stem.
    for (std::uint32_t i = 0; i < forms.size(); ++i) {
        if (stop.contains(forms[i]) || hashed[i].empty())
            continue;
        byStem[c.stem(forms[i])].push_back(i);
    }
    std::vector<std::pair<QString, std::uint32_t>> stemEntries;
    for (auto it = byStem.begin(); it != byStem.end(); ++it) {
        auto& members = it.value();
        // A stem with one word points at that word's entry and needs no vector of its own.
        if (members.size() == 1) {
            stemEntries.emplace_back(it.key(), members.front());
            continue;
        }
        // Shortest first, then alphabetical, so that the eight kept below are the forms nearest
        // the stem and do not depend on the order of insertion.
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
        // The values already carry their signs from toBuckets(), so hashing or signing them again
        // would be wrong.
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
            // The sum gives the direction and memberLength the length: members of length 1 and 0.5
            // give a merged vector of length 0.75.
            if (norm > 0 && dense[b] != 0.0)
                all.emplace_back(static_cast<std::uint16_t>(b), static_cast<float>(memberLength * dense[b] / norm));
            dense[b] = 0.0;
        }
        const std::size_t keep = static_cast<std::size_t>(w.maxFeaturesPerWord);
        // Merging can bring in more buckets than one word may have. The values are signed, so the
        // strongest are chosen by magnitude.
        if (all.size() > keep) {
            std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(keep), all.end(),
                             [](const auto& a, const auto& b) { return std::abs(a.second) > std::abs(b.second); });
            all.resize(keep);
        }
        // The size is read before the push, so it is the index the new vector is about to get.
        stemEntries.emplace_back(it.key(), static_cast<std::uint32_t>(hashed.size()));
        hashed.push_back(std::move(all));
    }

    // Entry i owns the features from entryStarts[i] up to entryStarts[i + 1]. An empty entry has
    // two equal starts, and the extra start after the loop closes the last one.
    image.entryStarts.reserve(hashed.size() + 1);
    for (const auto& h : hashed) {
        image.entryStarts.push_back(static_cast<std::uint32_t>(image.features.size()));
        for (const auto& [b, v] : h) {
            // Maps -1..1 to -32767..32767, so 0.5 becomes 16384 after rounding. The clamp keeps
            // the number within 16 bits.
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
            // A form with an entry of its own keeps it and is not redirected to a lemma.
            if (!LexicalText::isSingleWord(form) || c.existing(form))
                continue;
            for (const QString& base : *it) {
                // Takes the first base that has a vector; a base that is a stop word has an empty
                // one and is passed over.
                if (const auto e = c.existing(LexicalText::fold(base)); e && !hashed[*e].empty()) {
                    image.forms.emplace_back(LexicalText::hash(u"f", form), *e);
                    break;
                }
            }
        }
    }
    // Stems are hashed with a prefix other than that of the forms, so a stem spelled like a word
    // gets a different key.
    for (const auto& [s, e] : stemEntries)
        image.stems.emplace_back(LexicalText::hash(u"t", s), e);
    return image;
}

} // namespace kestrum::lexical
