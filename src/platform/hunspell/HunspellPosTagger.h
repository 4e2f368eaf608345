#pragma once

#include "platform/PosTagger.h"

#include <QHash>
#include <memory>

namespace kestrum {

class HunspellDictionary;

// Lexical class and lemma from Hunspell dictionaries, for languages without
// usable Apertium data:
//  - de: a capitalised word is a noun (at a sentence start only when the
//    dictionary knows it as a noun or does not know its lower-case form); its
//    lemma is the dictionary stem reached through noun inflection only. A
//    lower-case word that declines like an adjective is an adjective.
//  - ru: inflected pronouns are pronouns; other words the dictionary knows
//    get its stem as lemma and a class read from the stem's ending
//    (adjective, infinitive, else noun).
// Unknown words come back without class and lemma.
class HunspellPosTagger : public PosTagger {
public:
    explicit HunspellPosTagger(QString dictionaryDir = QStringLiteral("/usr/share/hunspell"));
    ~HunspellPosTagger() override;

    bool supports(const QString& language) const override;
    QList<PosToken> tag(const QString& text, const QString& language) const override;
    void prepare(const QString& language) const override;
    void release() const override;

private:
    QList<PosToken> tagGerman(const QString& text, HunspellDictionary& dictionary) const;
    QList<PosToken> tagRussian(const QString& text, HunspellDictionary& dictionary) const;
    std::shared_ptr<HunspellDictionary> dictionary(const QString& language) const;

    QHash<QString, std::shared_ptr<HunspellDictionary>> m_dictionaries;
};

} // namespace kestrum
