/*
 * Reduces each synset's definition to a unit-length list of weighted stem hashes, so that synsets
 * can be compared by the stems they share. The constructor makes two passes: the first collects
 * the stems of each synset and counts how many synsets hold each one, the second turns those
 * counts into weights and so needs them complete. After that the object is only read.
 */
#include "GlossWords.h"

#include "FunctionWords.h"
#include "LexicalText.h"
#include "SnowballStemmer.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace kestrum::lexical {

namespace {
// A definition names its subject in its first words; long example sentences
// add little and would let every gloss touch every other.
constexpr int kMaxWordsPerGloss = 16;
} // namespace

GlossWords::GlossWords(const WordNetDatabase& wordNet, QStringView prefix, bool withMembers)
{
    const QSet<QString>& stop = FunctionWords::stopWords(QStringLiteral("en"));
    const QSet<QString>& request = FunctionWords::requestWords(QStringLiteral("en"));
    SnowballStemmer stemmer(QStringLiteral("english"));
    QHash<QString, std::uint64_t> stemOf;
    auto feature = [&](const QString& word) -> std::uint64_t {
        auto it = stemOf.constFind(word);
        if (it != stemOf.constEnd())
            return *it;
        const std::uint64_t h = LexicalText::hash(prefix, stemmer.stem(word));
        stemOf.insert(word, h);
        return h;
    };

    std::unordered_map<std::uint64_t, std::uint32_t> df;
    std::unordered_map<WordNetDatabase::SynsetId, std::vector<std::uint64_t>> raw;
    raw.reserve(wordNet.synsets().size());
    for (const auto& [id, synset] : wordNet.synsets()) {
        std::vector<std::uint64_t> stems;
        auto take = [&](const QString& word) {
            if (word.size() < 3 || stop.contains(word) || request.contains(word) || !LexicalText::isSingleWord(word))
                return;
            bool digits = true;
            for (QChar c : word)
                digits = digits && c.isDigit();
            if (digits)
                return;
            const std::uint64_t f = feature(word);
            // A stem counts once per synset, so `df` is a number of synsets and cannot exceed `n`.
            if (std::find(stems.begin(), stems.end(), f) == stems.end())
                stems.push_back(f);
        };
        if (withMembers) {
            for (const QString& m : synset.words) {
                if (!m.contains(u'_'))
                    take(m);
            }
        }
        int taken = 0;
        for (const QString& word : LexicalText::words(QString::fromUtf8(synset.gloss))) {
            // Rejected words count too: the limit is on the position in the gloss, not on the
            // stems kept. Members taken above do not use it up.
            if (taken++ >= kMaxWordsPerGloss)
                break;
            take(word);
        }
        for (auto s : stems)
            ++df[s];
        raw.emplace(id, std::move(stems));
    }

    const double n = static_cast<double>(std::max<std::size_t>(raw.size(), 1));
    m_words.reserve(raw.size());
    for (auto& [id, stems] : raw) {
        std::vector<Word> out;
        out.reserve(stems.size());
        double norm = 0;
        for (auto s : stems) {
            // With 1000 synsets, a stem found in 10 of them gets ln(100), about 4.6; one found in
            // all of them gets 0 and is dropped.
            const double idf = std::log(n / df[s]);
            if (idf <= 0)
                continue;
            out.emplace_back(s, static_cast<float>(idf));
            norm += idf * idf;
        }
        norm = std::sqrt(norm);
        // Weights 3 and 4 have norm 5 and become 0.6 and 0.8. When no stem is left `norm` is 0,
        // but then nothing is divided.
        for (auto& [s, w] : out)
            w = static_cast<float>(w / norm);
        m_words.emplace(id, std::move(out));
    }
}

const std::vector<GlossWords::Word>& GlossWords::words(WordNetDatabase::SynsetId synset) const
{
    const auto it = m_words.find(synset);
    return it == m_words.end() ? m_none : it->second;
}

} // namespace kestrum::lexical
