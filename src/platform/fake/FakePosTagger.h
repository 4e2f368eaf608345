#pragma once

#include "platform/PosTagger.h"

#include <QHash>
#include <QMutex>
#include <QSet>

namespace kestrum {

// Splits at every character that is neither a letter, a mark nor a digit, and
// answers class and lemma from a per-language table of lower-case words.
// Words missing from the table get `unknownClass` and no lemma.
class FakePosTagger : public PosTagger {
public:
    struct Entry {
        std::optional<LexicalClass> lexicalClass;
        QString lemma;
    };

    void addLanguage(const QString& language) { m_languages.insert(language); }
    void setWord(const QString& language, const QString& word, std::optional<LexicalClass> lexicalClass,
                 const QString& lemma = {});
    void setUnknownClass(std::optional<LexicalClass> lexicalClass) { m_unknownClass = lexicalClass; }

    bool supports(const QString& language) const override { return m_languages.contains(language); }
    QList<PosToken> tag(const QString& text, const QString& language) const override;
    void prepare(const QString& language) const override;

    // Languages tag() was asked for, in call order.
    QStringList calls() const;
    // Languages prepare() was asked for, in call order.
    QStringList prepared() const;

private:
    QSet<QString> m_languages;
    QHash<QString, QHash<QString, Entry>> m_words;
    std::optional<LexicalClass> m_unknownClass;
    mutable QMutex m_mutex;
    mutable QStringList m_calls;
    mutable QStringList m_prepared;
};

} // namespace kestrum
