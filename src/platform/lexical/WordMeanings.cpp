/*
 * Turns thesaurus groups and WordNet senses into weighted features added to a LexiconCollector.
 * Words come to resemble each other by sharing features: the id of a common group, the stem of a
 * common synonym, or a common synset, hypernym or domain. Most sets of n like features are damped
 * by a square root of their size, so a long list does not outweigh a short one merely by its
 * length.
 */
#include "WordMeanings.h"

#include "GlossWords.h"
#include "ThesaurusReader.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace kestrum::lexical {

namespace {

// Folds the terms, drops those that are not single words, and removes duplicates that only appear
// after folding; the order is kept.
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

// Spreads `weight` over the definition words of a synset according to their shares. Without
// glosses, or with a weight of zero or less, it adds nothing.
void addGloss(LexiconCollector& c, std::uint32_t e, const GlossWords* glosses, WordNetDatabase::SynsetId synset,
              double weight)
{
    if (!glosses || weight <= 0)
        return;
    for (const auto& [stem, share] : glosses->words(synset))
        c.add(e, tagged(stem, GlossBlock), weight * share);
}

} // namespace

void WordMeanings::addThesaurus(LexiconCollector& c, const QString& path, const LexicalWeights& w)
{
    QSet<std::uint64_t> seenGroups;
    ThesaurusReader::read(path, [&](const ThesaurusGroup& g) {
        const QString head = LexicalText::fold(g.headword);
        if (!LexicalText::isSingleWord(head))
            return;
        QStringList members = singleFolded(g.synonyms);
        // The head may be listed among its own synonyms; left in, it would be counted twice in the
        // key and the share.
        members.removeAll(head);
        const QStringList generics = singleFolded(g.genericTerms);
        QStringList key = members;
        key << head;
        // Sorting makes the id independent of which member is the headword: "big" listing "large"
        // and "large" listing "big" both hash "big|large".
        key.sort();
        const std::uint64_t gid = LexicalText::hash(u"g", key.join(u'|'));
        // The one added counts the headword: three members give 1/sqrt(4) = 0.5 each.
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
        // The same group listed later under another headword still feeds that headword's entry
        // above, but does not credit the members again.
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

void WordMeanings::addWordNet(LexiconCollector& c, std::uint32_t e, const WordNetDatabase& wn, const GlossWords* glosses,
                              const QString& lemma, double scale, bool ownLanguage, const LexicalWeights& w)
{
    auto senses = wn.senses(lemma);
    if (senses.empty())
        return;
    // senses() returns the strongest first, so the cut drops the weakest.
    if (static_cast<int>(senses.size()) > w.maxSenses)
        senses.resize(static_cast<std::size_t>(w.maxSenses));
    // The priors summed to 1 before the cut; dividing by the new total lets the remaining senses
    // share the whole of `scale`.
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
        // Uses the same 'w' tag as a word's own synsets, so a related synset matches the words
        // that belong to it.
        for (auto r : syn->related)
            c.add(e, idFeature('w', r), w.related * p);
        if (ownLanguage) {
            // Collected before adding, because the weight of each word depends on how many there
            // are.
            QStringList others;
            for (const QString& m : syn->words) {
                if (m != lemma && LexicalText::isSingleWord(m))
                    others << m;
            }
            for (const QString& m : others)
                c.add(e, tagged(c.lemmaFeature(m), WordNetBlock),
                      w.synsetMember * p / std::sqrt(static_cast<double>(others.size())));
        }
        // Climbs the hypernyms level by level. Each level is damped by the decay and split by the
        // square root of its width: with p = 1 and a decay of 0.5, four direct hypernyms get a
        // share of 0.5 / 2 = 0.25 each.
        std::vector<WordNetDatabase::SynsetId> frontier = syn->hypernyms;
        double level = p;
        for (int depth = 1; depth <= w.hypernymDepth && !frontier.empty(); ++depth) {
            level *= w.hypernymDecay;
            const double share = level / std::sqrt(static_cast<double>(frontier.size()));
            std::vector<WordNetDatabase::SynsetId> next;
            for (auto h : frontier) {
                c.add(e, idFeature('w', h), w.synset * share);
                // Based on `p`, not on `level`: definition words of hypernyms carry the fixed
                // glossHypernym factor instead of the decay.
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
                    // Later levels hold at most six distinct synsets, which bounds the work where
                    // hypernyms branch; the first level is taken whole.
                    if (next.size() < 6 && std::find(next.begin(), next.end(), n) == next.end())
                        next.push_back(n);
                }
            }
            frontier = std::move(next);
        }
    }
}

} // namespace kestrum::lexical
