/*
 * Builds the tagger chain and the language recognizer from the real analysers, for tests that need
 * actual language data rather than fakes.
 */
#pragma once

#include "core/tags/PosTaggerChain.h"
#include "platform/apertium/ApertiumPosTagger.h"
#include "platform/cld2/Cld2LanguageRecognizer.h"
#include "platform/hunspell/HunspellPosTagger.h"

#include <memory>

namespace kestrum::test {

// The installed analysers (Apertium, Hunspell, CLD2), wired per language.
inline std::shared_ptr<PosTaggerChain> realPosTagger()
{
    // One instance of each tagger serves several languages: en, es, fr, it and ru share the
    // Apertium one, ru and de the Hunspell one.
    auto apertium = std::make_shared<ApertiumPosTagger>();
    auto hunspell = std::make_shared<HunspellPosTagger>();
    auto chain = std::make_shared<PosTaggerChain>();
    for (const char* language : {"en", "es", "fr", "it"})
        chain->setTaggers(QLatin1String(language), {apertium});
    chain->setTaggers(QStringLiteral("ru"), {apertium, hunspell});
    chain->setTaggers(QStringLiteral("de"), {hunspell});
    return chain;
}

inline std::shared_ptr<LanguageRecognizer> realRecognizer()
{
    return std::make_shared<Cld2LanguageRecognizer>();
}

} // namespace kestrum::test
