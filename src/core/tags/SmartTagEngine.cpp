/*
 * Fronts the tagging code with one engine that runs work on the caller's thread or on its own
 * pools. The backends and the detector and proposer built from them form one immutable state; each
 * call takes a shared reference to the current one, so backends can be swapped while jobs run.
 * Tagging and preparation share one pool and translations have another, and the destructor waits
 * for both. The static functions pass straight through to the tag helpers and need no state.
 */
#include "SmartTagEngine.h"

#include "StopWords.h"
#include "TagAiTranslations.h"
#include "TagDictionary.h"
#include "TagFilters.h"
#include "TagProposer.h"
#include "TagRecords.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

// Never changed once built: new backends mean a new state. The old one lives until the last job
// holding it ends.
struct SmartTagEngine::State {
    explicit State(Backends b)
        : backends(std::move(b))
        , detector(backends.recognizer)
        , proposer(backends.recognizer, backends.tagger)
    {
    }
    // Must stay declared before the detector and proposer: members are initialized in declaration
    // order, and both are built from this one, the constructor's argument having been moved from
    // by then.
    Backends backends;
    TagLanguageDetector detector;
    TagProposer proposer;
};

SmartTagEngine& SmartTagEngine::shared()
{
    static SmartTagEngine engine;
    return engine;
}

SmartTagEngine::SmartTagEngine(Backends backends)
    : m_state(std::make_shared<const State>(std::move(backends)))
    , m_pool(std::make_unique<QThreadPool>())
    , m_translationPool(std::make_unique<QThreadPool>())
{
    // Tagging is background work: keep it from taking every core.
    m_pool->setMaxThreadCount(qMax(1, QThread::idealThreadCount() / 2));
    // A pool apart from tagging, so that translations waiting on their backend cannot hold up
    // tags.
    m_translationPool->setMaxThreadCount(2);
}

SmartTagEngine::~SmartTagEngine()
{
    // Jobs hold the state but not the engine, so this is about not leaving work running past its
    // owner. Completions already queued to the application can still arrive afterwards.
    waitForDone();
}

void SmartTagEngine::waitForDone()
{
    m_pool->waitForDone();
    m_translationPool->waitForDone();
}

void SmartTagEngine::setBackends(Backends backends)
{
    // Built before the lock is taken, so callers asking for the state wait only for the pointer
    // swap.
    auto next = std::make_shared<const State>(std::move(backends));
    QMutexLocker lock(&m_mutex);
    m_state = std::move(next);
}

std::shared_ptr<const SmartTagEngine::State> SmartTagEngine::state() const
{
    // The lock covers just the copy of the pointer; the work itself then runs without it.
    QMutexLocker lock(&m_mutex);
    return m_state;
}

void SmartTagEngine::generateTags(const QString& text, std::optional<TagLibraryContext> libraryContext,
                                  std::function<void(const QStringList&)> completion) const
{
    // Taken on the calling thread: a later change of backends does not affect a text already
    // handed in.
    std::shared_ptr<const State> s = state();
    m_pool->start([s, text, libraryContext = std::move(libraryContext), completion = std::move(completion)] {
        const QStringList tags = s->proposer.analyzeTags(text, libraryContext);
        QCoreApplication* app = QCoreApplication::instance();
        // With no application object left there is no event loop to deliver to, and the completion
        // is not called.
        if (app == nullptr)
            return;
        // Queued, so the completion runs from the event loop of the application object's thread
        // and not on the pool.
        QMetaObject::invokeMethod(app, [completion, tags] { completion(tags); }, Qt::QueuedConnection);
    });
}

void SmartTagEngine::prepare(const QStringList& languages) const
{
    std::shared_ptr<const State> s = state();
    QStringList needed;
    for (const QString& language : languages) {
        // Languages without a tag language are skipped, and several that map to the same one are
        // prepared once.
        const std::optional<QString> tagLanguage = TagLanguageDetector::languageWhenPresent(language);
        if (tagLanguage && !needed.contains(*tagLanguage))
            needed << *tagLanguage;
    }
    if (!s->backends.tagger || needed.isEmpty())
        return;
    // Returns before the taggers are ready; preparation goes on in the pool.
    m_pool->start([s, needed] {
        for (const QString& language : needed) {
            if (s->backends.tagger->supports(language))
                s->backends.tagger->prepare(language);
        }
    });
}

QStringList SmartTagEngine::analyzeTags(const QString& text, const std::optional<TagLibraryContext>& libraryContext) const
{
    // Runs on the calling thread. The temporary pointer keeps the state alive until the whole
    // expression is done, even if the backends are swapped meanwhile.
    return state()->proposer.analyzeTags(text, libraryContext);
}

QStringList SmartTagEngine::rankCandidates(const QString& text, const QString& language) const
{
    return state()->proposer.rankCandidates(text, language);
}

bool SmartTagEngine::isJunkTag(const QString& tag)
{
    return TagFilters::isJunkTag(tag);
}

bool SmartTagEngine::isFunctionClass(std::optional<LexicalClass> lexicalClass)
{
    return TagFilters::isFunctionClass(lexicalClass);
}

bool SmartTagEngine::isStopWord(const QString& word, const QString& language)
{
    return TagFilters::isStopWord(word, language);
}

bool SmartTagEngine::isStopWordForScript(const QString& word, const QString& detectedLanguage)
{
    return TagFilters::isStopWordForScript(word, detectedLanguage);
}

bool SmartTagEngine::isRussianVerbInfinitive(const QString& word)
{
    return TagFilters::isRussianVerbInfinitive(word);
}

const QHash<QString, QSet<QString>>& SmartTagEngine::stopWords()
{
    return StopWords::table();
}

QString SmartTagEngine::detectLanguage(const QString& text) const
{
    return state()->detector.detectLanguage(text);
}

std::optional<QString> SmartTagEngine::dictionaryTranslation(const QString& tag, const QString& language)
{
    return TagDictionary::translation(tag, language);
}

const QList<QString>& SmartTagEngine::supportedLanguages()
{
    return TagDictionary::supportedLanguages();
}

const QHash<QString, QHash<QString, QString>>& SmartTagEngine::multiLangMap()
{
    return TagDictionary::multiLangMap();
}

const QHash<QString, QString>& SmartTagEngine::reverseIndex()
{
    return TagDictionary::reverseIndex();
}

const QHash<QString, QSet<QString>>& SmartTagEngine::wordLanguages()
{
    return TagDictionary::wordLanguages();
}

TagEntity SmartTagEngine::createTagEntity(const QString& name) const
{
    // Uses the detector of the current backends, so the same name can give a different entity
    // after a swap.
    return TagRecords::createTagEntity(name, state()->detector);
}

void SmartTagEngine::cleanupOrphanTags(ModelContext& context)
{
    TagRecords::cleanupOrphanTags(context);
}

QFuture<QHash<QString, QString>> SmartTagEngine::aiTranslations(const QString& tag) const
{
    std::shared_ptr<const State> s = state();
    return QtConcurrent::run(m_translationPool.get(), [s, tag] {
        // No translator is an ordinary case: the future finishes with an empty map.
        if (!s->backends.translator)
            return QHash<QString, QString>{};
        return TagAiTranslations::translate(tag, s->detector, *s->backends.translator);
    });
}

} // namespace kestrum
