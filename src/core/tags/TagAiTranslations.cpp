/*
 * Fills a language-to-translation hash by asking the translator once per dictionary language,
 * skipping the detected one.
 */
#include "TagAiTranslations.h"

#include "TagDictionary.h"

namespace kestrum {

QHash<QString, QString> TagAiTranslations::translate(const QString& tag, const TagLanguageDetector& detector,
                                                     const TagTranslator& translator)
{
    const QString source = detector.detectLanguage(tag);
    QHash<QString, QString> result;
    for (const QString& target : TagDictionary::supportedLanguages()) {
        // A detected code outside the six skips nothing, so the translator is then asked six
        // times.
        if (target == source)
            continue;
        const std::optional<QString> translated = translator.translate(tag, source, target);
        if (translated && !translated->isEmpty())
            result.insert(target, *translated);
    }
    return result;
}

} // namespace kestrum
