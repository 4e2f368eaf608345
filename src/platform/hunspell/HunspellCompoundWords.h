#pragma once

#include "platform/CompoundWords.h"

#include <memory>

namespace kestrum {

class HunspellDictionary;

// German compounds, split by the longest known suffix: the head is the
// longest tail of the word that the Hunspell dictionary knows as a word,
// then the same again on what is left before it. A word the dictionary
// knows as a whole ("interessen") is not split, nor is a part shorter than
// three letters cut off. Words come folded (lower case, no umlauts), so
// each part is looked up also with a capital first letter.
class HunspellCompoundWords final : public CompoundWords {
public:
    explicit HunspellCompoundWords(const QString& dictionaryDir = QStringLiteral("/usr/share/hunspell"));
    ~HunspellCompoundWords() override;

    bool isAvailable() const;
    QList<qsizetype> partStarts(const QString& foldedWord) const override;

private:
    bool known(const QString& word) const;

    std::unique_ptr<HunspellDictionary> m_dictionary;
};

} // namespace kestrum
