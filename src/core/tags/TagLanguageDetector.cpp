/*
 * Settles the tag language of a text in falling order of certainty: script, then dictionary, then
 * recogniser. detectLanguage runs these steps and ends with a code in each case, since English
 * stands in when recognizedTagLanguage has no answer. languageWhenPresent is a fixed mapping that
 * uses neither the recogniser nor the other methods.
 */
#include "TagLanguageDetector.h"

#include "TagDictionary.h"
#include "TagText.h"

namespace kestrum {

TagLanguageDetector::TagLanguageDetector(std::shared_ptr<const LanguageRecognizer> recognizer)
    : m_recognizer(std::move(recognizer))
{
}

std::optional<QString> TagLanguageDetector::recognizedTagLanguage(const QString& text) const
{
    // A missing recogniser is allowed: detectLanguage turns the empty answer into English.
    if (!m_recognizer)
        return std::nullopt;
    const std::optional<QString> language = m_recognizer->dominantLanguage(text);
    if (!language)
        return std::nullopt;
    for (const QString& code : TagDictionary::supportedLanguages()) {
        if (*language == code)
            return code;
    }
    return std::nullopt;
}

std::optional<QString> TagLanguageDetector::languageWhenPresent(const QString& language)
{
    if (language == QLatin1String("ru") || language == QLatin1String("uk"))
        return QStringLiteral("ru");
    return std::nullopt;
}

QString TagLanguageDetector::detectLanguage(const QString& text) const
{
    const QString t = TagText::trimmed(text);
    if (TagText::containsCyrillic(t))
        return QStringLiteral("ru");
    // Tested on the trimmed text, so blanks around a single word do not keep it from the
    // dictionary.
    if (!t.contains(u' ')) {
        const auto& words = TagDictionary::wordLanguages();
        const auto found = words.constFind(t.toLower());
        if (found != words.constEnd()) {
            if (found->size() == 1)
                return *found->constBegin();
            // A word listed under both "en" and "de" is taken as English; only without "en" does
            // the order of languages decide.
            if (found->contains(QStringLiteral("en")))
                return QStringLiteral("en");
            // Several languages without English: the first in tag-language order.
            for (const QString& code : TagDictionary::supportedLanguages()) {
                if (found->contains(code))
                    return code;
            }
        }
    }
    return recognizedTagLanguage(t).value_or(QStringLiteral("en"));
}

} // namespace kestrum
