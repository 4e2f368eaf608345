#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace kestrum::lexical {

// A bilingual word list in dictd format (index + dictzip data).
struct BilingualList {
    QString indexPath;
    QString dataPath;
    // true: headwords are in the language, translations in English;
    // false: headwords are English, translations in the language.
    bool towardEnglish = true;
};

// The installed data one language's lexicon is built from.
struct LexicalSources {
    QString language;
    QString snowballAlgorithm;   // empty when Snowball has none for the language
    QString hunspellAff, hunspellDic;
    QStringList thesauri;        // mythes .dat files
    QString wordNetDir;          // English WordNet database folder, or empty
    QList<BilingualList> bilingual;

    // Every file the lexicon depends on (for the rebuild check).
    QStringList files() const;
    // Changes whenever any source file's path, size or time changes.
    std::uint64_t signature(std::uint32_t builderVersion) const;
};

// Finds the installed lexical data of a language below a system root
// ("/" normally; tests point it at a folder of their own).
class LexicalSourceLocator {
public:
    explicit LexicalSourceLocator(QString systemRoot = QStringLiteral("/"));

    // The languages this backend knows how to serve when their data is there.
    static const QStringList& knownLanguages();

    // The sources of `language`, or nothing when its lemmatiser (Hunspell or
    // Snowball) or its meaning data (a thesaurus) is missing.
    std::optional<LexicalSources> locate(const QString& language) const;

private:
    QString path(const QString& relative) const;
    QString firstExisting(const QStringList& relatives) const;

    QString m_root;
};

} // namespace kestrum::lexical
