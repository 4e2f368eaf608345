#include "CaptureLibraryIndex.h"

#include "IndexedPromptRows.h"
#include "LibrarySnapshot.h"
#include "PromptChangeLog.h"
#include "TagLibraryTally.h"
#include "TextFolderWatcher.h"
#include "core/capture/DuplicateTextFinder.h"
#include "core/settings/AppLanguage.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "platform/HeapTrim.h"

#include <QLoggingCategory>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <sqlite3.h>

namespace kestrum {
namespace {

Q_LOGGING_CATEGORY(lcIndex, "kestrum.capture")

// More changed prompts than this are cheaper to read again as a whole, off
// the main thread, than one by one on it.
constexpr qsizetype kMaxRefresh = 256;
constexpr int kMaxRebuildsInRow = 3;
// Log entries read on the main thread at most; past this (a restore, a
// maintenance pass over the library) the whole library is read instead.
constexpr qsizetype kMaxLogged = 2000;
// Applied log entries are deleted in batches, not with every look-up.
constexpr qint64 kPruneEvery = 64;

} // namespace

CaptureLibraryIndex::CaptureLibraryIndex(ModelContext& context, FileStorageManager& files, QObject* parent)
    : QObject(parent)
    , m_db(context.database())
    , m_files(files)
    , m_storePath(QString::fromUtf8(sqlite3_db_filename(context.database().handle(), "main")))
    , m_tally(std::make_shared<TagLibraryTally>())
    , m_textCache(std::make_shared<std::optional<FoldedTextCache>>())
    , m_textCachePath(FoldedTextCache::pathFor(files.baseDirectory()))
    , m_texts(files.baseDirectory())
{
    m_worker.setObjectName(QStringLiteral("kestrum.capture.index"));
    m_worker.setMaxThreadCount(1);
}

CaptureLibraryIndex::~CaptureLibraryIndex()
{
    // Waiting look-ups end without a result; then nothing runs on the worker.
    m_waiting.clear();
    m_worker.waitForDone();
}

void CaptureLibraryIndex::postTally(std::function<void(TagLibraryTally&)> change)
{
    m_worker.start([tally = m_tally, change = std::move(change)] { change(*tally); });
}

QFuture<TagLibraryContext> CaptureLibraryIndex::libraryContext()
{
    auto promise = std::make_shared<QPromise<TagLibraryContext>>();
    promise->start();
    QFuture<TagLibraryContext> future = promise->future();
    whenCurrent([this, promise] {
        // Queued after every change handed over so far.
        m_worker.start([tally = m_tally, promise] {
            promise->addResult(tally->context());
            promise->finish();
        });
    });
    return future;
}

void CaptureLibraryIndex::whenCurrent(std::function<void()> work)
{
    m_waiting.append(std::move(work));
    if (!m_rebuilding)
        pump();
}

void CaptureLibraryIndex::prepare()
{
    whenCurrent([] {});
}

std::optional<QUuid> CaptureLibraryIndex::findDuplicate(const QString& text)
{
    return m_texts.find(DuplicateTextFinder::fold(text),
                        [this](const QString& path) { return LibrarySnapshot::foldedTextAt(path, m_files); });
}

void CaptureLibraryIndex::pump()
{
    if (m_pumping)
        return;
    m_pumping = true;
    while (!m_waiting.isEmpty()) {
        if (!catchUp()) {
            if (!m_rebuilding && !m_retryQueued) {
                // Inside a write transaction: look again once it is over.
                m_retryQueued = true;
                QTimer::singleShot(5, this, [this] {
                    m_retryQueued = false;
                    pump();
                });
            }
            break;
        }
        const std::function<void()> work = m_waiting.takeFirst();
        work();
    }
    if (m_waiting.isEmpty()) {
        m_afterRebuild = false;
        m_rebuildsInRow = 0;
    }
    m_pumping = false;
}

void CaptureLibraryIndex::collectChanges()
{
    // No watch yet: the first read sets it up before it reads, so only
    // before that read is everything unseen.
    const TextFolderWatcher::Changes files =
        m_watcher ? m_watcher->drain() : TextFolderWatcher::Changes{{}, !m_rebuilding};
    if (files.lost)
        m_lostFiles = true;
    const QString folder = m_files.baseDirectory() + QLatin1Char('/');
    for (const QString& name : files.names) {
        if (!name.endsWith(QLatin1String(".txt")))
            continue;
        const QString path = folder + name;
        // The file may have been rewritten outside the application: its
        // cached text is no longer what the file holds.
        m_files.removeCachedText(path);
        for (const QUuid& id : m_texts.idsWithPath(path))
            m_changed.insert(id);
    }

    // While a full read runs its mark is not known yet; it reads the log
    // from there once installed.
    if (!m_rebuilding) {
        const std::optional<PromptChangeLog::Changes> logged =
            m_changeMark ? PromptChangeLog::readAfter(m_db, *m_changeMark, kMaxLogged) : std::nullopt;
        if (logged) {
            m_changed.unite(logged->ids);
            m_changeMark = logged->mark;
        } else {
            m_stale = true;
        }
    }
    if (currentAppLanguageCode() != m_language)
        m_stale = true;
}

void CaptureLibraryIndex::pruneChanges()
{
    if (!m_changeMark || *m_changeMark - m_pruned < kPruneEvery)
        return;
    if (PromptChangeLog::prune(m_db, *m_changeMark))
        m_pruned = *m_changeMark;
    else
        qCWarning(lcIndex) << "cannot delete the applied entries of the change log";
}

bool CaptureLibraryIndex::catchUp()
{
    // What a transaction wrote may still be rolled back.
    if (m_db.inTransaction())
        return false;
    collectChanges();
    if (m_rebuilding)
        return false;
    // Right after a rebuild: many changes are refreshed one by one rather
    // than read again, and a folder that cannot be watched counts as read.
    const bool lostFiles = m_lostFiles && !(m_afterRebuild && !(m_watcher && m_watcher->isWatching()));
    const bool tooMany = m_changed.size() > kMaxRefresh && !m_afterRebuild;
    // Bounded, so that a store others keep writing to cannot hold captures back forever.
    if ((m_stale || lostFiles || tooMany) && m_rebuildsInRow < kMaxRebuildsInRow) {
        ++m_rebuildsInRow;
        startRebuild();
        return false;
    }
    const QSet<QUuid> changed = std::exchange(m_changed, {});
    for (const QUuid& id : changed)
        refresh(id);
    pruneChanges();
    return true;
}

void CaptureLibraryIndex::refresh(const QUuid& id)
{
    const std::optional<std::optional<IndexedPromptRows::Row>> row = IndexedPromptRows::readOne(m_db, id);
    if (!row) {
        m_stale = true;
        return;
    }
    const PromptItem* prompt = *row ? &(*row)->prompt : nullptr;
    std::optional<FoldedTextIndex::Entry> text =
        prompt ? LibrarySnapshot::textEntryOf(*prompt, (*row)->order, m_files) : std::nullopt;
    std::optional<TagLibraryContext::CountedPrompt> counted =
        prompt ? LibrarySnapshot::countedOf(*prompt, m_language) : std::nullopt;
    postTally([id, counted = std::move(counted)](TagLibraryTally& tally) { tally.set(id, counted); });
    if (text)
        m_texts.set(*text);
    else
        m_texts.remove(id);
}

void CaptureLibraryIndex::startRebuild()
{
    m_rebuilding = true;
    m_stale = false;
    const bool reread = std::exchange(m_lostFiles, false);
    m_language = currentAppLanguageCode();
    // Everything changed so far is committed, so the new read holds it.
    m_changed.clear();
    const quint64 generation = ++m_generation;
    const QString path = m_storePath;
    const QString language = m_language;
    FileStorageManager* files = &m_files;
    const bool watch = !m_watcher;
    // The destructor waits for the worker, so `this` outlives the task; the
    // queued call dies with the object.
    m_worker.start([this, generation, path, language, files, reread, watch, tally = m_tally, cache = m_textCache,
                    cachePath = m_textCachePath] {
        // Before the read: a file changed while it runs is seen afterwards.
        const std::shared_ptr<TextFolderWatcher> watcher =
            watch ? std::make_shared<TextFolderWatcher>(files->baseDirectory()) : nullptr;
        auto texts = std::make_shared<FoldedTextIndex>(files->baseDirectory());
        bool read = false;
        qsizetype filesRead = 0;
        std::optional<qint64> changeMark;
        {
            if (!cache->has_value())
                *cache = FoldedTextCache::load(cachePath);
            const LibrarySnapshot snapshot = LibrarySnapshot::read(path, language, *files, reread, **cache);
            if (snapshot.complete && snapshot.cacheChanged && !(*cache)->save(cachePath))
                qCWarning(lcIndex) << "cannot keep the folded texts in the cache folder";
            // Only the next full read needs the stamps; it loads them again
            // from the file (a failed save costs it some file reads).
            if (snapshot.complete)
                cache->reset();
            tally->clear();
            for (const LibrarySnapshot::Prompt& prompt : snapshot.prompts) {
                tally->set(prompt.id, prompt.counted);
                if (prompt.text)
                    texts->set(*prompt.text);
            }
            read = snapshot.complete;
            filesRead = snapshot.filesRead;
            changeMark = snapshot.changeMark;
            // After a large change set the log is long: its entries are
            // deleted here, on a connection of this thread's own.
            if (read && changeMark) {
                QString error;
                const std::unique_ptr<Database> db = AppModelContainer::openConnection(path, &error);
                if (!db || !PromptChangeLog::prune(*db, *changeMark))
                    qCWarning(lcIndex) << "cannot delete the read entries of the change log" << error;
            }
        }
        // The whole library's records were just freed; glibc would keep this
        // thread's arena at its peak.
        HeapTrim::trim();
        QMetaObject::invokeMethod(
            this,
            [this, generation, texts, read, filesRead, changeMark, watcher] {
                install(generation, texts, read, filesRead, changeMark, watcher);
            },
            Qt::QueuedConnection);
    });
}

void CaptureLibraryIndex::install(quint64 generation, const std::shared_ptr<FoldedTextIndex>& texts, bool read,
                                  qsizetype filesRead, std::optional<qint64> changeMark,
                                  const std::shared_ptr<TextFolderWatcher>& watcher)
{
    if (generation != m_generation)
        return;
    if (watcher && !m_watcher)
        m_watcher = watcher;
    m_filesRead = filesRead;
    m_changeMark = read ? changeMark : std::nullopt;
    if (read && !changeMark)
        qCWarning(lcIndex) << "the store keeps no change log; every capture reads the library again";
    // The old index is freed on the worker: for a large library that takes
    // a while.
    auto old = std::make_shared<FoldedTextIndex>(std::exchange(m_texts, std::move(*texts)));
    m_worker.start([old = std::move(old)]() mutable {
        old.reset();
        HeapTrim::trim();
    });
    m_rebuilding = false;
    if (!read) {
        // As an unreadable library: no statistics, no duplicates; try again next time.
        qCWarning(lcIndex) << "cannot read the library for the capture index";
        m_stale = true;
    }
    m_afterRebuild = true;
    pump();
    emit rebuilt();
}

} // namespace kestrum
