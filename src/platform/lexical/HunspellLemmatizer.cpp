/*
 * Asks Hunspell for the stem of a word and remembers each answer, empty ones included. One mutex
 * is held for the whole lookup, covering the cache, the loading and the Hunspell calls, so
 * concurrent callers take turns.
 */
#include "HunspellLemmatizer.h"

#include <QFile>

#include <hunspell/hunspell.hxx>

namespace kestrum::lexical {

namespace {
constexpr qsizetype kCacheLimit = 50000;
}

HunspellLemmatizer::HunspellLemmatizer(QString affPath, QString dicPath)
    : m_aff(std::move(affPath))
    , m_dic(std::move(dicPath))
{
}

// Defined here because `unique_ptr` needs the complete `Hunspell` type to delete it.
HunspellLemmatizer::~HunspellLemmatizer() = default;

QString HunspellLemmatizer::lemma(const QString& word) const
{
    std::lock_guard lock(m_mutex);
    if (const auto it = m_cache.constFind(word); it != m_cache.constEnd())
        return *it;
    if (!m_loaded) {
        // Set before the files are checked: if either is missing, loading is not tried again and
        // lemmas stay empty.
        m_loaded = true;
        if (QFile::exists(m_aff) && QFile::exists(m_dic))
            m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(m_aff).constData(),
                                                    QFile::encodeName(m_dic).constData());
    }
    QString result;
    if (m_hunspell) {
        // The dictionaries of this system are all UTF-8; German nouns are
        // known only capitalised.
        for (const QString& form : {word, word.left(1).toUpper() + word.mid(1)}) {
            const std::vector<std::string> stems = m_hunspell->stem(form.toStdString());
            if (!stems.empty()) {
                result = QString::fromStdString(stems.front()).toLower();
                break;
            }
        }
    }
    if (m_cache.size() >= kCacheLimit)
        m_cache.clear();
    m_cache.insert(word, result);
    return result;
}

} // namespace kestrum::lexical
