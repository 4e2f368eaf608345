#pragma once

#include "FoldedTextCache.h"
#include "FoldedTextIndex.h"
#include "core/tags/TagLibraryContext.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace kestrum {

class Database;
class FileStorageManager;
class ModelContext;
class TagLibraryTally;
class TextFolderWatcher;

// What a capture needs to know of the whole library, kept current instead of
// recomputed per capture: the tag statistics (TagLibraryContext) and the
// text prompts by the hash of their folded stored text (duplicate test).
//
// It follows the store through its change log (PromptChangeLog), which notes
// every prompt any connection's write touched: each look-up first re-reads
// just the prompts logged since the last one, and deletes the log entries it
// applied. A log it cannot follow (entries deleted before it read them, or
// too many of them), a change of the interface language, or lost track of
// the data folder makes it read the whole library again, on a worker thread
// with a connection of its own; look-ups wait for that. The first read waits
// for the first look-up or prepare(), so that it does not compete with the
// launch and reads what the launch's own writes left. Text files are followed by name (TextFolderWatcher), so a text
// edited outside the application is compared by its new content. A full
// read reads only the text files whose stamp changed since the last one
// (FoldedTextCache, kept in the cache folder between launches).
//
// The statistics live on a serial worker; the main thread only hands it the
// changed prompts. Everything else runs on the main thread, and none of it
// grows with the library. Main thread only.
class CaptureLibraryIndex : public QObject {
    Q_OBJECT
public:
    CaptureLibraryIndex(ModelContext& context, FileStorageManager& files, QObject* parent = nullptr);
    ~CaptureLibraryIndex() override;

    // The tag statistics with every write made so far, built off the main
    // thread. Without a result when the index goes away first.
    QFuture<TagLibraryContext> libraryContext();

    // Runs `work` on the main thread once the index matches the store: at
    // once when it does, else when a rebuild has finished. Order is kept.
    void whenCurrent(std::function<void()> work);
    // Brings the index up to date now, in the background when that needs a
    // full read, so that the next look-up does not wait for it.
    void prepare();
    // The newest text prompt (of equally new ones the first stored) whose
    // stored text equals `text` trimmed and case-folded. Call it inside the
    // work given to whenCurrent(), before anything else is written.
    std::optional<QUuid> findDuplicate(const QString& text);

    bool isRebuilding() const { return m_rebuilding; }
    // How many text files the last full read read (the others were known).
    qsizetype filesReadByLastRebuild() const { return m_filesRead; }

signals:
    // A rebuild was installed (tests and benchmarks wait for it).
    void rebuilt();

private:
    bool catchUp();
    void collectChanges();
    void refresh(const QUuid& id);
    void startRebuild();
    void install(quint64 generation, const std::shared_ptr<FoldedTextIndex>& texts, bool read, qsizetype filesRead,
                 std::optional<qint64> changeMark, const std::shared_ptr<TextFolderWatcher>& watcher);
    void pump();
    void postTally(std::function<void(TagLibraryTally&)> change);
    void pruneChanges();

    Database& m_db;
    FileStorageManager& m_files;
    QString m_storePath;

    QThreadPool m_worker;
    std::shared_ptr<TagLibraryTally> m_tally; // touched only on m_worker
    std::shared_ptr<std::optional<FoldedTextCache>> m_textCache; // touched only on m_worker; loaded for a full read
    QString m_textCachePath;
    FoldedTextIndex m_texts;
    // Set up by the first full read on the worker (watching a large folder
    // costs the kernel a pass over its entries), before it reads anything.
    std::shared_ptr<TextFolderWatcher> m_watcher;

    QSet<QUuid> m_changed;
    bool m_stale = true;
    bool m_lostFiles = true;
    bool m_rebuilding = false;
    bool m_afterRebuild = false;
    bool m_pumping = false;
    bool m_retryQueued = false;
    int m_rebuildsInRow = 0;
    qsizetype m_filesRead = 0;
    quint64 m_generation = 0;
    std::optional<qint64> m_changeMark; // the last change log entry applied; nothing: no log to follow
    qint64 m_pruned = 0; // log entries up to this one are deleted
    QString m_language;
    QList<std::function<void()>> m_waiting;
};

} // namespace kestrum
