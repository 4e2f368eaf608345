/*
 * Runs the first tagger of a language over the text and lets later ones fill only the words left
 * without a class. The first tagger fixes the word boundaries and decides whether the language is
 * supported at all; the noun fallback comes last, once no tagger is left to ask.
 */
#include "PosTaggerChain.h"

#include "TagText.h"

#include <algorithm>

namespace kestrum {

void PosTaggerChain::setTaggers(const QString& language, Taggers taggers)
{
    m_taggers.insert(language, std::move(taggers));
}

bool PosTaggerChain::supports(const QString& language) const
{
    const Taggers taggers = m_taggers.value(language);
    // A later tagger cannot make up for a first one that is null or lacks the language, and
    // tagging applies the same test.
    return !taggers.isEmpty() && taggers.first() && taggers.first()->supports(language);
}

void PosTaggerChain::prepare(const QString& language) const
{
    for (const std::shared_ptr<const PosTagger>& tagger : m_taggers.value(language)) {
        if (tagger && tagger->supports(language))
            tagger->prepare(language);
    }
}

void PosTaggerChain::release() const
{
    for (const Taggers& taggers : m_taggers) {
        for (const std::shared_ptr<const PosTagger>& tagger : taggers) {
            if (tagger)
                tagger->release();
        }
    }
}

QList<PosToken> PosTaggerChain::tag(const QString& text, const QString& language) const
{
    const Taggers taggers = m_taggers.value(language);
    if (taggers.isEmpty() || !taggers.first() || !taggers.first()->supports(language))
        return {};
    QList<PosToken> tokens = taggers.first()->tag(text, language);

    for (qsizetype t = 1; t < taggers.size(); ++t) {
        // Checked before each later tagger, so a text the earlier ones classified in full costs no
        // further pass.
        const bool gaps = std::any_of(tokens.cbegin(), tokens.cend(),
                                      [](const PosToken& token) { return !token.lexicalClass; });
        if (!gaps)
            break;
        if (!taggers[t] || !taggers[t]->supports(language))
            continue;
        const QList<PosToken> more = taggers[t]->tag(text, language);
        for (PosToken& token : tokens) {
            if (token.lexicalClass)
                continue;
            // The binary search relies on the later tagger giving its tokens in order of start.
            const auto it = std::lower_bound(more.cbegin(), more.cend(), token.start,
                                             [](const PosToken& m, qsizetype start) { return m.start < start; });
            // Both start and length must agree: a token at 4 of length 5 takes nothing from one at
            // 4 of length 3, as that is another word.
            if (it != more.cend() && it->start == token.start && it->length == token.length && it->lexicalClass) {
                token.lexicalClass = it->lexicalClass;
                token.lemma = it->lemma;
            }
        }
    }

    // Doing this before the merge would hide the gaps from later taggers. Tokens without a letter,
    // such as numbers or punctuation, stay unclassified.
    for (PosToken& token : tokens) {
        if (!token.lexicalClass && TagText::containsLetter(QStringView(text).mid(token.start, token.length)))
            token.lexicalClass = LexicalClass::Noun;
    }
    return tokens;
}

} // namespace kestrum
