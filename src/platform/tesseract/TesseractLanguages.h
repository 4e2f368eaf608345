#pragma once

#include <QString>
#include <QStringList>

namespace kestrum::TesseractLanguages {

// "zh-Hans" -> "chi_sim", "ru" -> "rus", ...; empty for a code we do not map.
QString name(const QString& code);
// The engines' name of a set of our codes: {"en", "de"} -> "eng+deu".
QString setName(const QStringList& codes);

} // namespace kestrum::TesseractLanguages
