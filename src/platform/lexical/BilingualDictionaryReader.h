#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kestrum::lexical {

// Reads a dictd word list (freedict-*.index + .dict.dz): for each headword
// the plain translations, without pronunciations, grammar notes, examples
// or cross references.
class BilingualDictionaryReader {
public:
    static bool read(const QString& indexPath, const QString& dataPath,
                     const std::function<void(const QString& headword, const QStringList& translations)>& entry);
};

} // namespace kestrum::lexical
