/*
 * Turns the interface languages into their stored codes and menu names and back. The list and
 * rawValue together form the parser's table, and the current language is looked up again in the
 * preferences on each call.
 */
#include "AppLanguage.h"

#include "UserDefaults.h"

namespace kestrum {

const QList<AppLanguage>& allAppLanguages()
{
    static const QList<AppLanguage> all{AppLanguage::ru, AppLanguage::en, AppLanguage::de,
                                        AppLanguage::fr, AppLanguage::es, AppLanguage::it};
    return all;
}

QString rawValue(AppLanguage language)
{
    // Without a default branch the compiler can warn about an enumerator that has no case; the
    // return below serves values outside the enum.
    switch (language) {
    case AppLanguage::ru: return QStringLiteral("ru");
    case AppLanguage::en: return QStringLiteral("en");
    case AppLanguage::de: return QStringLiteral("de");
    case AppLanguage::fr: return QStringLiteral("fr");
    case AppLanguage::es: return QStringLiteral("es");
    case AppLanguage::it: return QStringLiteral("it");
    }
    return QStringLiteral("en");
}

std::optional<AppLanguage> appLanguageFromRaw(const QString& raw)
{
    // Searches through rawValue, so reading and writing share one spelling; a language left out of
    // allAppLanguages() would never be recognised.
    for (AppLanguage l : allAppLanguages()) {
        if (rawValue(l) == raw)
            return l;
    }
    return std::nullopt;
}

AppLanguage appLanguageOrEnglish(const QString& raw)
{
    return appLanguageFromRaw(raw).value_or(AppLanguage::en);
}

QString nativeName(AppLanguage language)
{
    switch (language) {
    case AppLanguage::ru: return QStringLiteral("Русский");
    case AppLanguage::en: return QStringLiteral("English");
    case AppLanguage::de: return QStringLiteral("Deutsch");
    case AppLanguage::fr: return QStringLiteral("Français");
    case AppLanguage::es: return QStringLiteral("Español");
    case AppLanguage::it: return QStringLiteral("Italiano");
    }
    return QString();
}

QString currentAppLanguageCode()
{
    // The stored text goes out unchecked: a stored "xx" comes back as "xx" here, while
    // currentAppLanguage() turns it into English.
    return UserDefaults::shared().string(QStringLiteral("appLanguage"), QStringLiteral("en"));
}

AppLanguage currentAppLanguage()
{
    return appLanguageOrEnglish(currentAppLanguageCode());
}

} // namespace kestrum
