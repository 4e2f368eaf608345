#pragma once

#include "LibraryListCache.h"
#include "LibraryQuery.h"
#include "LibraryRecord.h"
#include "core/library/FileRevision.h"
#include "core/settings/AppLanguage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kestrum {

class FileStorageManager;
class LibraryWordIndex;

// The library window's search texts that are not in its rows: each
// prompt's file text and annotation text, as shown and in search form,
// built off the main thread. A file whose revision is unchanged keeps its
// text; an edited one is read again, so a search finds its new words at
// once. A build overtaken by a newer one is dropped. Main thread only.
class LibrarySearchIndexes : public QObject {
    Q_OBJECT
public:
    explicit LibrarySearchIndexes(FileStorageManager& files, QObject* parent = nullptr);
    ~LibrarySearchIndexes() override;
    // How many prompts that are gone remove() forgets in one turn.
    static constexpr qsizetype kRemovedPerTurn = 100;
    // How many prompts whose search texts changed an update lists at most.
    static constexpr qsizetype kChangesListed = 2000;

    // Builds both indexes again for these rows (the annotation index only
    // when its data or the language changed).
    void rebuild(const QList<LibraryRecord>& records, const QHash<QUuid, QByteArray>& annotations,
                 AppLanguage language);
    // Forgets prompts that are gone, without a build, a few at a turn:
    // their texts are only looked up by ids no row has any more, and
    // dropping thousands at once holds the main thread for tens of ms. An
    // index a build still holds keeps their texts until that build's index
    // replaces it (only rows are walked, so they are never found).
    void remove(const QList<QUuid>& ids);
    // Reads the texts of a few new prompts (`annotations`: theirs) and adds
    // them to both indexes, off the main thread; added() follows. While a
    // whole build runs, that build is made again instead.
    void add(const QList<LibraryRecord>& records, const QHash<QUuid, QByteArray>& annotations, AppLanguage language,
             const QList<LibraryRecord>& allRecords, const QHash<QUuid, QByteArray>& allAnnotations);

    const QHash<QUuid, QString>& textIndex() const { return m_textIndex; }
    const QHash<QUuid, QString>& annotationIndex() const { return m_annotationIndex; }
    // The revision of each text file the text index was read from.
    const QHash<QUuid, FileRevision>& textRevisions() const { return m_textRevisions; }
    const LibrarySearchTexts& searchTexts() const { return m_searchTexts; }
    // Builds, additions and removals still under way.
    int pendingBuilds() const { return m_textJobs + m_annotationJobs + m_addJobs + (m_removing.isEmpty() ? 0 : 1); }
    // Texts of new prompts being read (or merged).
    int pendingAdds() const { return m_addJobs; }
    // The prompts whose search text (file or annotation) the last updated()
    // changed, nothing when more than kChangesListed did.
    const std::optional<QList<QUuid>>& changedByLastUpdate() const { return m_changedByLastUpdate; }
    // Whether an update that lists `changed` (changedByLastUpdate()) leaves
    // few enough rows of `rows` changed to test them on their own texts
    // while the word index there answers for the others.
    static bool fewChanged(const std::optional<QList<QUuid>>& changed, qsizetype rows)
    {
        return changed && changed->size() * 10 <= rows;
    }
    // While on, a whole read of the file texts that changed more than a few
    // also builds the word index of its rows and the new texts on its
    // worker, handed over with them: the texts in, a keystroke has an index
    // of them at once instead of going through every row until one is built.
    void setIndexWordsWithTexts(bool on) { m_indexWordsWithTexts = on; }
    struct WordIndexWithTexts {
        std::shared_ptr<const LibraryWordIndex> index;
        QList<LibraryRecord> records; // the rows it was built from, slot i row i
        // Prompts whose annotation texts changed while it was built: their
        // rows are to be tested on their own texts.
        QSet<QUuid> changedSince;
        LibraryListCache::MatchBuffers matchBuffers; // LibraryListCache::matchBuffers of its rows
    };
    // The word index that came with the update being announced, if any.
    const std::optional<WordIndexWithTexts>& wordIndexOfLastUpdate() const { return m_wordIndexOfLastUpdate; }
    // Runs on the worker before each whole read of the file texts (tests
    // hold the read there).
    void setBeforeTextRead(std::function<void()> before) { m_beforeTextRead = std::move(before); }

signals:
    // An index build is in.
    void updated();
    // The texts of new prompts are in; those of the others are as they were.
    void added();

private:
    // The texts of new prompts, read off the main thread.
    struct Added {
        QHash<QUuid, QString> texts;
        QHash<QUuid, QString> folded;
        QHash<QUuid, FileRevision> revisions;
        QHash<QUuid, QString> annotations;
        QHash<QUuid, QString> foldedAnnotations;

        void insertInto(QHash<QUuid, QString>& textIndex, QHash<QUuid, QString>& foldedTexts,
                        QHash<QUuid, FileRevision>& textRevisions, QHash<QUuid, QString>& annotationIndex,
                        QHash<QUuid, QString>& foldedAnnotationIndex) const;
        void insert(const Added& more);
        bool isEmpty() const;
    };
    // The whole indexes, in the shape of an addition (a copy, shared).
    Added indexes() const;
    // Puts `next` in place of the indexes; returns the ones it replaced.
    Added replaceIndexes(Added next);
    // Puts the texts of new prompts into the indexes: here when nothing
    // else holds them, else in copies made on a worker.
    void merge(const Added& result);
    void rebuildTexts(const QList<LibraryRecord>& records);
    void rebuildAnnotations(const QList<LibraryRecord>& records, const QHash<QUuid, QByteArray>& annotations,
                            AppLanguage language);

    // Adds `ids` (nothing: too many) to m_annotationsChangedSinceTexts.
    void noteAnnotationsChanged(const std::optional<QList<QUuid>>& ids);
    // Forgets the next few prompts waiting in m_removing (`all`: every one).
    void removeSome(bool all = false);

    FileStorageManager& m_files;
    QHash<QUuid, QString> m_textIndex;
    QHash<QUuid, FileRevision> m_textRevisions;
    QHash<QUuid, QString> m_annotationIndex;
    LibrarySearchTexts m_searchTexts;
    quint64 m_textGeneration = 0;
    quint64 m_annotationGeneration = 0;
    std::optional<size_t> m_annotationKey;
    int m_textJobs = 0;
    int m_annotationJobs = 0;
    // Additions under way; a whole build drops them (it reads them itself).
    quint64 m_addGeneration = 0;
    int m_addJobs = 0;
    // Additions waiting for copies of the indexes made on a worker, and
    // the latest of those copies.
    Added m_merging;
    quint64 m_mergeSerial = 0;
    std::function<void()> m_beforeTextRead;
    // Prompts gone whose texts are still to be dropped.
    QList<QUuid> m_removing;
    std::optional<QList<QUuid>> m_changedByLastUpdate;
    bool m_indexWordsWithTexts = false;
    // The prompts whose annotation texts changed since the last whole read
    // of the file texts began (a word index built with those holds the ones
    // it started with); nothing when too many did.
    std::optional<QSet<QUuid>> m_annotationsChangedSinceTexts;
    std::shared_ptr<std::atomic<bool>> m_textCancel;
    std::optional<WordIndexWithTexts> m_wordIndexOfLastUpdate;
};

} // namespace kestrum
