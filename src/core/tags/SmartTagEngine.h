#pragma once

#include "TagLibraryContext.h"
#include "TagTranslator.h"
#include "core/store/ModelContext.h"
#include "core/store/TagEntity.h"
#include "platform/LanguageRecognizer.h"
#include "platform/PosTagger.h"

#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace kestrum {

class TagProposer;

// Everything about tags in one place: proposal, language detection, the
// dictionary, stop words and AI translations. The work lives in the classes
// it forwards to; the engine holds the backends the application picked.
class SmartTagEngine {
public:
    struct Backends {
        std::shared_ptr<const LanguageRecognizer> recognizer;
        std::shared_ptr<const PosTagger> tagger;
        std::shared_ptr<const TagTranslator> translator;
    };

    // The process-wide engine; main() gives it its backends at start-up.
    static SmartTagEngine& shared();

    explicit SmartTagEngine(Backends backends = {});
    ~SmartTagEngine();
    SmartTagEngine(const SmartTagEngine&) = delete;
    SmartTagEngine& operator=(const SmartTagEngine&) = delete;

    void setBackends(Backends backends);
    // Waits for the proposals and translations already started; their
    // completions still arrive later, on the main thread. Called on quit,
    // after setBackends({}), so that no task outlives the backends it holds.
    void waitForDone();

    // --- Tag proposal
    // Returns at once; `completion` is called exactly once, on the main
    // thread, with analyzeTags() computed on a background thread.
    void generateTags(const QString& text, std::optional<TagLibraryContext> libraryContext,
                      std::function<void(const QStringList&)> completion) const;
    QStringList analyzeTags(const QString& text, const std::optional<TagLibraryContext>& libraryContext) const;
    // Loads ahead, on a proposal thread, what proposing tags will surely
    // need for a coming text that holds these languages (see
    // TagLanguageDetector::languageWhenPresent). Returns at once.
    void prepare(const QStringList& languages) const;
    QStringList rankCandidates(const QString& text, const QString& language) const;

    static bool isJunkTag(const QString& tag);
    static bool isFunctionClass(std::optional<LexicalClass> lexicalClass);
    static bool isStopWord(const QString& word, const QString& language);
    static bool isStopWordForScript(const QString& word, const QString& detectedLanguage);
    static bool isRussianVerbInfinitive(const QString& word);
    static const QHash<QString, QSet<QString>>& stopWords();

    // --- Vocabulary
    QString detectLanguage(const QString& text) const;
    static std::optional<QString> dictionaryTranslation(const QString& tag, const QString& language);
    static const QList<QString>& supportedLanguages();
    static const QHash<QString, QHash<QString, QString>>& multiLangMap();
    static const QHash<QString, QString>& reverseIndex();
    static const QHash<QString, QSet<QString>>& wordLanguages();

    // --- Tag records
    // A new record for the tag name, not inserted anywhere (see TagRecords).
    TagEntity createTagEntity(const QString& name) const;
    // Deletes the tag records no prompt owns; main thread.
    static void cleanupOrphanTags(ModelContext& context);

    // --- AI translations
    // The tag's forms in the supported languages other than its own, as far
    // as the translator gives them; computed off the main thread.
    QFuture<QHash<QString, QString>> aiTranslations(const QString& tag) const;

private:
    struct State;
    std::shared_ptr<const State> state() const;

    mutable QMutex m_mutex;
    std::shared_ptr<const State> m_state;
    std::unique_ptr<QThreadPool> m_pool;            // tag proposal
    std::unique_ptr<QThreadPool> m_translationPool; // translations, which may wait long
};

} // namespace kestrum
