#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <mutex>

class Hunspell;

namespace kestrum::lexical {

// Dictionary lemmas from a Hunspell dictionary ("кошками" -> "кошка"). The
// dictionary is loaded at the first call; answers are remembered. Safe to
// call from any thread.
class HunspellLemmatizer {
public:
    HunspellLemmatizer(QString affPath, QString dicPath);
    ~HunspellLemmatizer();

    // The lemma of a lower-case word, or an empty string when Hunspell
    // does not know it.
    QString lemma(const QString& word) const;

private:
    QString m_aff, m_dic;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<Hunspell> m_hunspell;
    mutable bool m_loaded = false;
    mutable QHash<QString, QString> m_cache;
};

} // namespace kestrum::lexical
