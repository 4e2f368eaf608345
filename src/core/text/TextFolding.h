#pragma once

#include <QString>

namespace kestrum {

// Case- and diacritic-insensitive form of a text: lower case by the
// locale-independent Unicode rules, then every non-spacing mark removed after
// canonical decomposition ("Débogage" -> "debogage", "отчёт" -> "отчет").
class TextFolding {
public:
    static QString fold(const QString& text);
};

} // namespace kestrum
