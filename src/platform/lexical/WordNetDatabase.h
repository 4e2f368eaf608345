#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kestrum::lexical {

// The English WordNet 3.0 database files as the wordnet-base package ships
// them (index.*, data.*, *.exc), read into memory for the lexicon builder.
class WordNetDatabase {
public:
    using SynsetId = std::uint64_t;

    struct Synset {
        int lexFile = 0;                  // lexicographer file (noun.food, verb.motion, ...)
        QStringList words;                // lower case, spaces as "_"
        std::vector<SynsetId> hypernyms;  // @ and @i
        std::vector<SynsetId> domains;    // ;c topic domains
        std::vector<SynsetId> related;    // + derivation, = attribute, \ pertainym, & similar
        QByteArray gloss;                 // definition and examples, as the data file has them
    };

    struct Sense {
        SynsetId synset;
        double prior; // share of the word's uses, summing to 1 over its senses
    };

    bool load(const QString& dir);

    // Senses of a lower-case word or phrase ("police_station"), most common first.
    std::vector<Sense> senses(const QString& lemma) const;
    // Base forms of an irregular inflected form ("went" -> "go").
    QStringList baseForms(const QString& form) const;
    const Synset* synset(SynsetId id) const;
    const QHash<QString, QStringList>& exceptions() const { return m_exceptions; }
    // Every lemma of the index files.
    QStringList lemmas() const;
    const std::unordered_map<SynsetId, Synset>& synsets() const { return m_synsets; }

private:
    bool loadData(const QString& path, char pos);
    bool loadIndex(const QString& path, char pos);
    void loadExceptions(const QString& path);

    std::unordered_map<SynsetId, Synset> m_synsets;
    QHash<QString, std::vector<std::pair<SynsetId, int>>> m_index; // lemma -> (synset, rank)
    QHash<QString, QStringList> m_exceptions;
};

} // namespace kestrum::lexical
