/*
 * Builds, for words of other languages, a short ranked list of English keys that WordNet knows.
 * The direct lists are read first, and each translation in them counts as a vote; then pairs of
 * lists joined through a third language fill in words that are still without an entry. At the end
 * the votes are sorted, keys without a WordNet sense are dropped and the rest is cut to
 * w.maxTranslations. The passes must keep this order, since the second depends on which words the
 * first one covered.
 */
#include "EnglishTranslations.h"

#include "BilingualDictionaryReader.h"
#include "LexicalText.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

#include <algorithm>

namespace kestrum::lexical {

namespace {

// The form in which votes are compared and WordNet is asked: "To  run away" becomes "run_away".
// Blanks are simplified first, so that the test for "to " meets exactly one.
QString englishKey(QString t)
{
    t = t.toLower().simplified();
    if (t.startsWith(QLatin1String("to ")))
        t = t.mid(3);
    t.replace(u' ', u'_');
    return t;
}

} // namespace

std::vector<std::pair<QString, QStringList>> EnglishTranslations::gather(const LexicalSources& sources,
                                                                        const WordNetDatabase& wn,
                                                                        const LexicalWeights& w)
{
    // Each word's English translations with how many entries and lists
    // give them: a meaning several sources agree on ("лук": onion
    // through Zwiebel, oignon and cipolla) comes before one a single
    // entry lists.
    QHash<QString, QList<QPair<QString, int>>> toEnglish;
    // New keys go to the end, so the list also records the order in which keys were first seen;
    // the stable sort below relies on it for ties.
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
                // The reference stays valid because nothing is inserted into toEnglish while it is
                // in use.
                auto& target = toEnglish[f];
                for (const QString& t : translations)
                    vote(target, englishKey(t));
            } else {
                // Here the headword is the English side, so it is the key, and each translation is
                // a word that gains a vote for it.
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
    // Copied before the pivots run: they add words to toEnglish themselves, and testing that
    // instead would keep a second pivot from voting on a word the first one added.
    for (auto it = toEnglish.cbegin(); it != toEnglish.cend(); ++it)
        direct.insert(it.key());
    for (const auto& pivot : sources.pivots) {
        // Must be filled before the second read, which looks its headwords up here. It starts
        // empty for each pivot, so words of different languages that are spelled alike do not mix.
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
            // The two lists meet at the folded pivot word: "Zwiebel" with "onion" in one and
            // "Zwiebel" with "лук" in the other give "лук" a vote for "onion".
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
    std::vector<std::pair<QString, QStringList>> out;
    for (auto it = toEnglish.begin(); it != toEnglish.end(); ++it) {
        // Keys a, b, c with 1, 3 and 1 votes come out as b, a, c; a sort that is not stable could
        // swap a and c.
        std::stable_sort(it->begin(), it->end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        QStringList known;
        for (const auto& [k, votes] : std::as_const(*it)) {
            // Filtered while counting, so a key without a sense takes no place within the limit.
            if (!wn.senses(k).empty())
                known << k;
            if (known.size() >= w.maxTranslations)
                break;
        }
        if (!known.isEmpty())
            out.emplace_back(it.key(), std::move(known));
    }
    // The words stand in the order of the hash, which is not a fixed one; only the translations
    // within a word are ranked.
    return out;
}

} // namespace kestrum::lexical
