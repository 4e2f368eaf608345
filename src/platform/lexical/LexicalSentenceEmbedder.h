#pragma once

#include "platform/IdleRelease.h"
#include "platform/SentenceEmbedder.h"
#include "LexicalWeights.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kestrum::lexical {

class LexicalSourceLocator;

// Where the embedder finds its data and keeps its compiled lexicons.
struct LexicalEmbedderOptions {
    // Root below which usr/share/{mythes,hunspell,wordnet,dictd} are looked up.
    QString systemRoot = QStringLiteral("/");
    // Folder of the compiled lexicons; empty: $XDG_CACHE_HOME/Kestrum/lexicon.
    QString cacheDirectory;
    LexicalWeights weights;
    // Lexicons and dictionaries unused for this long leave memory.
    std::chrono::milliseconds idleRelease = std::chrono::seconds(30);
};

// Sentence vectors made from the lexical data the system ships: each word
// becomes its lemma plus its meanings (thesaurus groups and generic terms,
// WordNet synsets, hypernyms, domains and the words of their definitions),
// weighted by how specific they are, hashed into a fixed number of
// dimensions; a text is the normalised sum of its words. German compounds
// are split into known words; English loanwords in other languages take
// their meanings from the English lexicon. Every language has a lexicon of its own, compiled from
// the installed packages at first use into the cache folder and then
// memory-mapped; it is compiled again when the packages change. Once no text
// has been embedded for the idle time, every mapped lexicon and loaded
// dictionary is let go (the category inference maps all languages, and their
// dictionaries take tens of megabytes each); the next text maps its
// lexicon again in milliseconds, and loads a dictionary only when it needs it.
class LexicalSentenceEmbedder final : public SentenceEmbedder {
public:
    explicit LexicalSentenceEmbedder(LexicalEmbedderOptions options = {});
    ~LexicalSentenceEmbedder() override;

    // True when the lemmatiser and the meaning data of `language` are
    // installed. Cheap: looks at files only, never builds.
    bool hasLanguage(const QString& language) const override;
    // Loads (or first builds) the language's lexicon when needed, which can
    // block the first call for seconds; see buildInBackground().
    std::optional<SentenceVector> vector(const QString& text, const QString& language) const override;
    // True while the language's compiled lexicon is missing or stale, so that
    // vector() would build it first; starts the background build then.
    bool isPreparing(const QString& language) const override;

    // Loads or builds the lexicon of `language` now; false when it cannot.
    bool prepare(const QString& language) const;
    // Builds the lexicon files of every available language that lacks a
    // current one, on a background thread, so that no later call waits for a
    // build; loads none of them (a language is mapped by its first text, in
    // milliseconds). Returns at once; does nothing while a run is going on.
    void buildInBackground() const;

    QString cacheDirectory() const { return m_cacheDirectory; }

    // Lets go of every language's lexicon and dictionary now; calls under
    // way finish with what they hold. The idle time does this by itself.
    void release() const;
    // The languages whose lexicon is in memory, in ascending order.
    QStringList loadedLanguages() const;

private:
    struct LanguageState;
    struct Loaded;
    std::shared_ptr<LanguageState> state(const QString& language) const;
    // The language's data, loaded (or first built) when needed; null when
    // it cannot be had.
    std::shared_ptr<const Loaded> acquire(const QString& language) const;
    // Opens the lexicon, building it first when needed; keeps it only with
    // `keep`, and then gives it in `data` too.
    bool load(const QString& language, bool keep, std::shared_ptr<const Loaded>* data = nullptr) const;
    QString lexiconPath(const QString& language) const;

    LexicalEmbedderOptions m_options;
    QString m_cacheDirectory;
    std::unique_ptr<LexicalSourceLocator> m_locator;
    mutable std::mutex m_mutex;
    mutable std::map<QString, std::shared_ptr<LanguageState>> m_states;
    mutable std::mutex m_backgroundMutex;
    mutable std::thread m_background;
    mutable std::atomic<bool> m_backgroundRunning{false};
    std::atomic<bool> m_stopping{false};
    // Last: stopped before the states it releases go.
    mutable IdleRelease m_idle;
};

} // namespace kestrum::lexical
