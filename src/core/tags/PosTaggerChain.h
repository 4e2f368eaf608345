#pragma once

#include "platform/PosTagger.h"

#include <QHash>
#include <memory>

namespace kestrum {

// Picks the taggers for each language and merges them: the first tagger's
// words stand; a word it could not classify takes the class and lemma a
// later tagger gives the same word. A word still unclassified but holding a
// letter is taken for a noun, as statistical taggers do with unknown words
// (names, products, jargon).
class PosTaggerChain : public PosTagger {
public:
    using Taggers = QList<std::shared_ptr<const PosTagger>>;

    void setTaggers(const QString& language, Taggers taggers);

    bool supports(const QString& language) const override;
    QList<PosToken> tag(const QString& text, const QString& language) const override;
    // Every tagger of the language, as a text may need them all.
    void prepare(const QString& language) const override;
    void release() const override;

private:
    QHash<QString, Taggers> m_taggers;
};

} // namespace kestrum
