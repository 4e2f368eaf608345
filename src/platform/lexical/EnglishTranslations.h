#pragma once

#include "LexicalSources.h"
#include "LexicalWeights.h"
#include "WordNetDatabase.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace kestrum::lexical {

// Each word's English translations from a language's bilingual lists, and
// through a third language for the words those lists lack.
class EnglishTranslations {
public:
    // Per folded word of the language: the English lemmas WordNet knows that
    // it translates to, those most entries and lists agree on first, at most
    // `maxTranslations`. Words with none are left out.
    static std::vector<std::pair<QString, QStringList>> gather(const LexicalSources& sources, const WordNetDatabase& wn,
                                                               const LexicalWeights& w);
};

} // namespace kestrum::lexical
