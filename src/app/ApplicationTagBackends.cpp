#include "ApplicationTagBackends.h"

#include "core/tags/PosTaggerChain.h"
#include "core/tags/TranslationServiceTagTranslator.h"
#include "platform/apertium/ApertiumPosTagger.h"
#include "platform/cld2/Cld2LanguageRecognizer.h"
#include "platform/hunspell/HunspellPosTagger.h"

#include <memory>

namespace kestrum {

SmartTagEngine::Backends applicationTagBackends(TranslationService& translation)
{
    auto apertium = std::make_shared<const ApertiumPosTagger>();
    auto hunspell = std::make_shared<const HunspellPosTagger>();
    auto taggers = std::make_shared<PosTaggerChain>();
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"),
                                    QStringLiteral("it"), QStringLiteral("ru")})
        taggers->setTaggers(language, {apertium, hunspell});
    taggers->setTaggers(QStringLiteral("de"), {hunspell});
    return {std::make_shared<const Cld2LanguageRecognizer>(), taggers,
            std::make_shared<const TranslationServiceTagTranslator>(translation)};
}

} // namespace kestrum
