#pragma once

#include <QString>
#include <QStringList>

namespace kestrum {

// Which Debian packages bring the data the sentence embeddings of a language
// are built from (a dictionary or stemmer plus a thesaurus). Empty for a
// language no package can serve here.
class LanguageDataPackages {
public:
    LanguageDataPackages() = delete;

    static QStringList packages(const QString& languageCode);
    // "sudo apt install …" for the language; empty when no package serves it.
    static QString installCommand(const QString& languageCode);
};

} // namespace kestrum
