/*
 * Turns a text into a short list of tags. analyzeTags detects the language, lets rankCandidates
 * collect and order the words, then drops repeats and tags too generic for the library until
 * kMaxTags are found or the candidates run out. rankCandidates combines two part-of-speech
 * analyses of the same shortened text, one in the language the recogniser reports and one in the
 * language chosen by the caller, and matches their tokens by character position. The methods keep
 * no state between calls.
 */
#include "TagProposer.h"

#include "CandidateRanking.h"
#include "TagFilters.h"
#include "TagText.h"

#include <QSet>
#include <algorithm>

namespace kestrum {

namespace {

bool isNounOrAdjective(std::optional<LexicalClass> c)
{
    return c && (*c == LexicalClass::Noun || *c == LexicalClass::Adjective);
}

bool isUsableWord(const QString& word)
{
    // An empty string fails too, which lets rankCandidates use this test to see whether a tagger
    // gave a lemma at all.
    return TagText::hasAtLeastGraphemes(word, 3) && TagText::containsLetter(word);
}

// The token of `tokens` (sorted by start) that covers `position`.
const PosToken* tokenAt(const QList<PosToken>& tokens, qsizetype position)
{
    // Finds the first token that starts after the position, so the one before it is the only one
    // that can cover it. With tokens at 0 to 4 and 6 to 9, position 7 gives the second, and
    // position 5, in the gap, gives null.
    auto it = std::upper_bound(tokens.cbegin(), tokens.cend(), position,
                               [](qsizetype p, const PosToken& t) { return p < t.start; });
    if (it == tokens.cbegin())
        return nullptr;
    --it;
    // The pointer refers into the caller's list and is valid only while that list lives unchanged.
    return position < it->start + it->length ? &*it : nullptr;
}

// Tagger B: the ranking's language fixed for the whole text; every other
// code is read as English.
QString fixedTaggerLanguage(const QString& language)
{
    static const QSet<QString> kOwn{QStringLiteral("ru"), QStringLiteral("de"), QStringLiteral("fr"),
                                    QStringLiteral("es"), QStringLiteral("it")};
    return kOwn.contains(language) ? language : QStringLiteral("en");
}

} // namespace

TagProposer::TagProposer(std::shared_ptr<const LanguageRecognizer> recognizer, std::shared_ptr<const PosTagger> tagger)
    : m_detector(std::move(recognizer))
    , m_tagger(std::move(tagger))
{
}

QString TagProposer::analysedPart(const QString& text)
{
    if (text.size() <= kMaxAnalysedLength)
        return text;
    qsizetype cut = kMaxAnalysedLength;
    // A cut between the halves of a surrogate pair would leave a lone half at the end.
    if (text[cut - 1].isHighSurrogate())
        --cut;
    // Do not split a word: back up to the last blank, if one is near.
    for (qsizetype i = cut; i > cut - 256 && i > 0; --i) {
        // Index cut exists because the text is longer than the limit; a blank exactly there means
        // the cut already falls between words. With no blank among the 256 positions tried, the
        // cut stays where it is and may split a word.
        if (text[i].isSpace()) {
            cut = i;
            break;
        }
    }
    return text.left(cut);
}

QStringList TagProposer::rankCandidates(const QString& fullText, const QString& language) const
{
    if (!m_tagger)
        return {};
    // Token offsets refer to this shortened text, so both analyses and the mid() call below must
    // use it, not fullText.
    const QString text = analysedPart(fullText);

    // Tagger A works in the language it recognises itself; tagger B in the
    // ranking's language. When both are the same, one analysis serves both.
    const QString languageB = fixedTaggerLanguage(language);
    std::optional<QString> languageA = m_detector.recognizedTagLanguage(text);
    if (languageA && !m_tagger->supports(*languageA))
        languageA.reset();
    const QList<PosToken> tokensB = m_tagger->tag(text, languageB);
    const QList<PosToken> tokensA = !languageA ? QList<PosToken>{}
                                    : *languageA == languageB ? tokensB
                                                              : m_tagger->tag(text, *languageA);
    // Without tagger A, its word units are tagger B's, with nothing known about them.
    const bool haveA = languageA.has_value() && !tokensA.isEmpty();
    const QList<PosToken>& units = haveA ? tokensA : tokensB;

    QHash<QString, CandidateRanking::Candidate> candidates;
    QList<QString> order;
    qint64 position = 0;
    for (const PosToken& unit : units) {
        // Units skipped below are counted as well, so the index tells a candidate's place in the
        // text and not among the candidates.
        const qint64 index = position++;
        const QString token = TagText::lowered(text.mid(unit.start, unit.length));
        if (!isUsableWord(token))
            continue;
        const std::optional<LexicalClass> classA = haveA ? unit.lexicalClass : std::nullopt;
        const PosToken* b = tokenAt(tokensB, unit.start);
        const std::optional<LexicalClass> classB = b ? b->lexicalClass : std::nullopt;
        // One function class from either tagger rejects the word, whereas one noun or adjective
        // from either is enough to keep it.
        if (TagFilters::isFunctionClass(classA) || TagFilters::isFunctionClass(classB))
            continue;
        if (!isNounOrAdjective(classA) && !isNounOrAdjective(classB))
            continue;
        if (TagFilters::isStopWord(token, language) || TagFilters::isStopWordForScript(token, language))
            continue;

        const QString lemmaA = haveA ? TagText::lowered(unit.lemma) : QString();
        const QString lemmaB = b ? TagText::lowered(b->lemma) : QString();
        // Tagger A's lemma comes first, then tagger B's, then the token itself, so a missing or
        // too short lemma does not lose the word.
        const QString chosen = isUsableWord(lemmaA) ? lemmaA : lemmaB;
        const QString word = isUsableWord(chosen) ? chosen : token;
        if (TagText::containsCyrillic(word) && TagFilters::isRussianVerbInfinitive(word))
            continue;
        // Tested again because the lemma can be a stop word when the form in the text is not.
        if (TagFilters::isStopWord(word, language) || TagFilters::isStopWordForScript(word, language))
            continue;

        auto it = candidates.find(word);
        if (it == candidates.end()) {
            // Starts at 0 because the increment below also counts this first occurrence. Forms
            // that share a lemma share one candidate, which keeps the index of the earliest.
            it = candidates.insert(word, CandidateRanking::Candidate{0, index});
            order.append(word);
        }
        it->count += 1;
    }

    QList<CandidateRanking::Entry> entries;
    entries.reserve(order.size());
    // Follows the order of first sight, as the order of a QHash can differ between runs.
    for (const QString& word : std::as_const(order))
        entries.append({word, candidates.value(word)});
    return CandidateRanking::rank(entries);
}

QStringList TagProposer::analyzeTags(const QString& text, const std::optional<TagLibraryContext>& libraryContext) const
{
    if (text.isEmpty())
        return {};
    // Detection reads the whole text, ranking only its analysed part: a Cyrillic letter beyond the
    // limit still makes the ranking language Russian.
    const QString language = detectLanguage(text);
    const QStringList candidates = rankCandidates(text, language);
    QSet<QString> seen;
    QStringList result;
    for (const QString& candidate : candidates) {
        const QString key = TagText::lowered(candidate);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // A generic tag takes up none of the places, so the next candidate moves up. Without a
        // library context this rule is skipped.
        if (libraryContext && libraryContext->isTooGeneric(key))
            continue;
        result.append(candidate);
        if (result.size() == kMaxTags)
            break;
    }
    return result;
}

} // namespace kestrum
