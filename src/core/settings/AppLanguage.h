#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

// The six interface languages, in menu order.
enum class AppLanguage { ru, en, de, fr, es, it };

const QList<AppLanguage>& allAppLanguages();

QString rawValue(AppLanguage language);
// Exactly the six codes, case-sensitive; anything else is nothing.
std::optional<AppLanguage> appLanguageFromRaw(const QString& raw);
// What every caller wants: an unknown or missing code means English.
AppLanguage appLanguageOrEnglish(const QString& raw);
// The language's own name, as the language menus show it.
QString nativeName(AppLanguage language);

// The user default "appLanguage" as stored ("en" when absent), and as a language.
QString currentAppLanguageCode();
AppLanguage currentAppLanguage();

} // namespace kestrum
