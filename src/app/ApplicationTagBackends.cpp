/*
 * Assembles the language recogniser, the part-of-speech taggers and the tag translator into the
 * one value the tag engine takes. Each call builds new objects held by shared pointers. The
 * translator works over the caller's translation service, which has to outlive its use.
 */
#include "ApplicationTagBackends.h"

#include "core/tags/PosTaggerChain.h"
#include "core/tags/TranslationServiceTagTranslator.h"
#include "platform/apertium/ApertiumPosTagger.h"
#include "platform/cld2/Cld2LanguageRecognizer.h"
#include "platform/hunspell/HunspellPosTagger.h"

namespace kestrum {

std::shared_ptr<const LanguageRecognizer> applicationLanguageRecognizer()
{
    return std::make_shared<const Cld2LanguageRecognizer>();
}

std::shared_ptr<const PosTagger> applicationPosTagger()
{
    auto apertium = std::make_shared<const ApertiumPosTagger>();
    auto hunspell = std::make_shared<const HunspellPosTagger>();
    auto taggers = std::make_shared<PosTaggerChain>();
    // The same two tagger objects serve all five languages; the list order puts Apertium ahead of
    // Hunspell.
    for (const QString& language :
         {QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("ru")})
        taggers->setTaggers(language, {apertium, hunspell});
    taggers->setTaggers(QStringLiteral("de"), {hunspell});
    return taggers;
}

SmartTagEngine::Backends applicationTagBackends(TranslationService& translation)
{
    return {applicationLanguageRecognizer(), applicationPosTagger(),
            std::make_shared<const TranslationServiceTagTranslator>(translation)};
}

} // namespace kestrum
