/*
 * Keeps the prompts' file texts, annotation texts, search forms and file revisions in hashes by
 * prompt id. Reading and folding run on a background pool, and a follow-up puts the results in
 * place: a rebuild replaces hashes, an addition is merged into them, and removals are worked off
 * in batches. Jobs carry the generation they started in, and a result from an older one is
 * dropped, so a late job cannot overwrite newer state. The hashes are implicitly shared with
 * running jobs, so a write to a shared one would copy it first; the code checks for that before it
 * adds or removes.
 */
#include "LibrarySearchIndexes.h"

#include "LibraryIndexes.h"
#include "LibraryListCache.h"
#include "LibraryText.h"
#include "LibraryWordIndex.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/store/FileStorageManager.h"

#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
#include <utility>

namespace kestrum {

namespace {

// What the text worker hands back in one piece, so that the follow-up only has to swap hashes.
struct TextIndexBuild {
    QHash<QUuid, QString> texts;
    QHash<QUuid, QString> folded;
    QHash<QUuid, FileRevision> revisions;
    // The prompts whose search text changed; nothing when there were too many to list, which is
    // not the same as an empty list.
    std::optional<QList<QUuid>> changed;
    // With many texts changed, when asked for: the word index of `records`
    // and these texts.
    std::shared_ptr<const LibraryWordIndex> wordIndex;
    QList<LibraryRecord> records;
    LibraryListCache::MatchBuffers matchBuffers;
};

// Collects the prompts whose search text differs from the one before; past
// `LibrarySearchIndexes::kChangesListed` only that there are many.
class ChangedTexts {
public:
    // Does nothing more once the list has been given up, so the remaining comparisons cost
    // nothing.
    void compare(const QUuid& id, const QString& now, const QString& before)
    {
        if (!m_changed || now == before)
            return;
        // The list may hold exactly kChangesListed ids; the next difference drops it as a whole
        // rather than leaving a list that looks complete but is not.
        if (m_changed->size() == LibrarySearchIndexes::kChangesListed)
            m_changed.reset();
        else
            m_changed->append(id);
    }
    std::optional<QList<QUuid>> take() { return std::move(m_changed); }

private:
    std::optional<QList<QUuid>> m_changed = QList<QUuid>();
};

} // namespace

// Entries already there under the same id are replaced, so the later addition wins.
void LibrarySearchIndexes::Added::insertInto(QHash<QUuid, QString>& textIndex, QHash<QUuid, QString>& foldedTexts,
                                             QHash<QUuid, FileRevision>& textRevisions,
                                             QHash<QUuid, QString>& annotationIndex,
                                             QHash<QUuid, QString>& foldedAnnotationIndex) const
{
    textIndex.insert(texts);
    foldedTexts.insert(folded);
    textRevisions.insert(revisions);
    annotationIndex.insert(annotations);
    foldedAnnotationIndex.insert(foldedAnnotations);
}

void LibrarySearchIndexes::Added::insert(const Added& more)
{
    more.insertInto(texts, folded, revisions, annotations, foldedAnnotations);
}

// Looking at two of the hashes is enough for what add() makes: each prompt gets an entry in
// `texts` even when its text is empty, and the folded texts and revisions have the same ids.
bool LibrarySearchIndexes::Added::isEmpty() const
{
    return texts.isEmpty() && annotations.isEmpty();
}

LibrarySearchIndexes::LibrarySearchIndexes(FileStorageManager& files, QObject* parent)
    : QObject(parent)
    , m_files(files)
{ }

// Tells a running word index build that its result is no longer wanted. The flag is shared with
// the worker, so it outlives this object for as long as the worker needs it.
LibrarySearchIndexes::~LibrarySearchIndexes()
{
    if (m_textCancel)
        m_textCancel->store(true);
}

void LibrarySearchIndexes::rebuild(const QList<LibraryRecord>& records, const QHash<QUuid, QByteArray>& annotations,
                                   AppLanguage language)
{
    // A prompt gone and back (a restore) is in the new build: what waits
    // to go is dropped from the indexes as they are first.
    removeSome(true);
    // Additions and merges still running were started under the old number, so their results are
    // dropped when they arrive.
    ++m_addGeneration;
    m_merging = {}; // the build reads those prompts itself
    rebuildTexts(records);
    rebuildAnnotations(records, annotations, language);
}

namespace {

// A text of a prompt that is gone is only looked up by its id, which no row
// has any more: while a build still holds the index, it stays until the
// build's index replaces this one, instead of the whole index being copied
// here to drop it (tens of megabytes at a large library).
template <typename Hash>
void removeUnlessShared(Hash& hash, const QList<QUuid>& ids)
{
    if (!hash.isDetached())
        return;
    for (const QUuid& id : ids)
        hash.remove(id);
}

} // namespace

// Queues the ids and starts the batches only when none were waiting; otherwise the turn already
// scheduled picks the new ids up as well.
void LibrarySearchIndexes::remove(const QList<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    const bool waiting = !m_removing.isEmpty();
    m_removing.append(ids);
    if (!waiting)
        removeSome();
}

// Takes one batch of at most kRemovedPerTurn ids, or the whole queue with `all`, and schedules
// another turn while ids are left. A turn that finds the queue already emptied, as after a
// rebuild, returns at once.
void LibrarySearchIndexes::removeSome(bool all)
{
    if (m_removing.isEmpty())
        return;
    const qsizetype count = all ? m_removing.size() : std::min(m_removing.size(), kRemovedPerTurn);
    const QList<QUuid> ids = m_removing.first(count);
    m_removing.remove(0, count);
    removeUnlessShared(m_textIndex, ids);
    removeUnlessShared(m_textRevisions, ids);
    removeUnlessShared(m_searchTexts.text, ids);
    removeUnlessShared(m_annotationIndex, ids);
    removeUnlessShared(m_searchTexts.annotation, ids);
    // A zero timer lets the event loop handle other events between batches. With `this` as its
    // context, the turn is dropped when the object is destroyed.
    if (!m_removing.isEmpty())
        QTimer::singleShot(0, this, [this] { removeSome(); });
}

void LibrarySearchIndexes::add(const QList<LibraryRecord>& records, const QHash<QUuid, QByteArray>& annotations,
                               AppLanguage language, const QList<LibraryRecord>& allRecords,
                               const QHash<QUuid, QByteArray>& allAnnotations)
{
    if (records.isEmpty())
        return;
    // Its result will replace the hashes and would lose anything added now, so everything is built
    // again from the full lists.
    if (m_textJobs + m_annotationJobs > 0) {
        // The build under way was started before these prompts existed.
        rebuild(allRecords, allAnnotations, language);
        return;
    }
    if (!m_removing.isEmpty()) {
        // A prompt gone and back keeps the texts it is given now.
        QSet<QUuid> back;
        for (const LibraryRecord& r : records)
            back.insert(r.id);
        m_removing.removeIf([&back](const QUuid& id) { return back.contains(id); });
    }
    QList<LibraryIndexes::TextSource> sources;
    QList<std::pair<QUuid, QByteArray>> data;
    for (const LibraryRecord& r : records) {
        sources.append({r.id, r.textFilePath});
        // Only prompts with annotation data are passed on, whereas each prompt gets a text source,
        // even one without a path.
        if (const auto at = annotations.constFind(r.id); at != annotations.cend())
            data.append({r.id, *at});
    }
    const quint64 generation = m_addGeneration;
    ++m_addJobs;
    FileStorageManager* files = &m_files;
    thenLater(QtConcurrent::run(backgroundPool(),
                                [sources = std::move(sources), data = std::move(data), files, language] {
                                    Added result;
                                    const QHash<QUuid, QString> read = LibraryIndexes::buildTextIndex(sources, *files);
                                    for (const LibraryIndexes::TextSource& s : sources) {
                                        // A prompt for which nothing was read gets a null text, so
                                        // it still has an entry.
                                        const QString text = read.value(s.id);
                                        result.texts.insert(s.id, text);
                                        result.folded.insert(s.id, LibraryText::searchForm(text));
                                        result.revisions.insert(s.id,
                                                                s.path ? FileRevision::of(*s.path) : FileRevision{});
                                    }
                                    result.annotations = LibraryIndexes::buildAnnotationIndex(data, language);
                                    result.foldedAnnotations = LibraryIndexes::searchForms(result.annotations);
                                    return std::make_shared<const Added>(std::move(result));
                                }),
              this, [this, generation](const std::shared_ptr<const Added>& result) {
                  // Counted down before the check, so that jobs whose result is dropped are
                  // counted out too.
                  --m_addJobs;
                  if (generation != m_addGeneration)
                      return; // a whole build read them
                  merge(*result);
              });
}

// Cheap, as the hashes are only shared, but while the returned copy lives, a write to a member
// would have to copy that hash. The order is that of the fields of Added, and replaceIndexes keeps
// to it.
LibrarySearchIndexes::Added LibrarySearchIndexes::indexes() const
{
    return {m_textIndex, m_searchTexts.text, m_textRevisions, m_annotationIndex, m_searchTexts.annotation};
}

// Puts the new hashes in place and returns the old ones, so that the caller decides where they are
// freed.
LibrarySearchIndexes::Added LibrarySearchIndexes::replaceIndexes(Added next)
{
    return {std::exchange(m_textIndex, std::move(next.texts)),
            std::exchange(m_searchTexts.text, std::move(next.folded)),
            std::exchange(m_textRevisions, std::move(next.revisions)),
            std::exchange(m_annotationIndex, std::move(next.annotations)),
            std::exchange(m_searchTexts.annotation, std::move(next.foldedAnnotations))};
}

void LibrarySearchIndexes::merge(const Added& result)
{
    const bool shared = !m_textIndex.isDetached() || !m_searchTexts.text.isDetached()
                        || !m_textRevisions.isDetached() || !m_annotationIndex.isDetached()
                        || !m_searchTexts.annotation.isDetached();
    // Being unshared is not enough. While a merge is under way its worker may already have made
    // its own copy, and an entry written here directly would be lost when that copy replaces the
    // hashes. As long as `m_merging` holds entries, a new addition therefore joins them.
    if (!shared && m_merging.isEmpty()) {
        result.insertInto(m_textIndex, m_searchTexts.text, m_textRevisions, m_annotationIndex,
                          m_searchTexts.annotation);
        noteAnnotationsChanged(result.foldedAnnotations.keys());
        emit added();
        return;
    }
    // A build or a meaning search still reads the indexes: a write here
    // would copy every prompt's texts first. The copy is made on a worker,
    // with every addition still to come in it; a newer one replaces it.
    m_merging.insert(result);
    const quint64 generation = m_addGeneration;
    // With additions A and then B before the first merge lands, the second merge holds both, as
    // `m_merging` collects them. The first then arrives with serial 1 against 2 and is dropped
    // without losing A.
    const quint64 serial = ++m_mergeSerial;
    ++m_addJobs;
    thenLater(QtConcurrent::run(backgroundPool(),
                                [merged = indexes(), added = m_merging]() mutable {
                                    // The first write detaches the shared hashes, so the copying
                                    // happens here on the worker.
                                    merged.insert(added);
                                    return std::make_shared<Added>(std::move(merged));
                                }),
              this, [this, generation, serial](const std::shared_ptr<Added>& merged) {
                  --m_addJobs;
                  if (generation != m_addGeneration || serial != m_mergeSerial) {
                      // Overtaken: freed elsewhere, as the indexes it replaces are.
                      releaseInBackground(std::move(*merged));
                      return;
                  }
                  // Read before `m_merging` is cleared on the next line.
                  noteAnnotationsChanged(m_merging.foldedAnnotations.keys());
                  m_merging = {};
                  releaseInBackground(replaceIndexes(std::move(*merged)));
                  emit added();
              });
}

// Collects the prompts whose annotation text changed since the last text build started. No ids, or
// too many together with those already held, gives the set up; it stays given up until
// rebuildTexts starts a new one. The sum counts an id already in the set twice, so the limit can
// be reached a little early.
void LibrarySearchIndexes::noteAnnotationsChanged(const std::optional<QList<QUuid>>& ids)
{
    if (!m_annotationsChangedSinceTexts)
        return;
    if (!ids || m_annotationsChangedSinceTexts->size() + ids->size() > kChangesListed) {
        m_annotationsChangedSinceTexts.reset();
        return;
    }
    for (const QUuid& id : *ids)
        m_annotationsChangedSinceTexts->insert(id);
}

// Starts a new text build and makes any earlier one obsolete. The worker gets shared copies of the
// rows and the current hashes, so it compares against the state at this moment.
void LibrarySearchIndexes::rebuildTexts(const QList<LibraryRecord>& records)
{
    const quint64 generation = ++m_textGeneration;
    ++m_textJobs;
    FileStorageManager* files = &m_files;
    if (m_textCancel)
        m_textCancel->store(true); // its index would be dropped
    // A new flag for each build: setting the old one stops only the build before, and clearing it
    // for reuse could revive that build.
    m_textCancel = std::make_shared<std::atomic<bool>>(false);
    // The word index is made with the annotation texts as they are now, so changes from here on
    // are noted and handed over with it.
    m_annotationsChangedSinceTexts = QSet<QUuid>();
    // The rows are shared with the worker, not walked here: at a large
    // library even gathering their paths holds the main thread.
    thenLater(QtConcurrent::run(backgroundPool(),
                                [records, files, previous = m_textIndex, previousFolded = m_searchTexts.text,
                                 previousRevisions = m_textRevisions, before = m_beforeTextRead,
                                 annotations = m_searchTexts.annotation, indexWords = m_indexWordsWithTexts,
                                 cancel = m_textCancel] {
                                    if (before)
                                        before();
                                    TextIndexBuild result;
                                    ChangedTexts changed;
                                    result.texts.reserve(records.size());
                                    for (const LibraryRecord& r : records) {
                                        const LibraryIndexes::TextSource s{r.id, r.textFilePath};
                                        // Taken before the text is read. If the file is written in
                                        // between, the older revision is kept with the text, and
                                        // the next build sees a difference and reads it again.
                                        const FileRevision revision =
                                            s.path ? FileRevision::of(*s.path) : FileRevision{};
                                        const auto old = previousRevisions.constFind(s.id);
                                        // The old text is reused only for the same, non-null
                                        // revision and when it is still there. Without a revision
                                        // nothing shows that the file is unchanged, so it is read
                                        // each time.
                                        if (old != previousRevisions.cend() && *old == revision && !revision.isNull()
                                            && previous.contains(s.id)) {
                                            result.texts.insert(s.id, previous.value(s.id));
                                            result.folded.insert(s.id, previousFolded.value(s.id));
                                        } else {
                                            const QString text =
                                                LibraryIndexes::buildTextIndex({s}, *files).value(s.id);
                                            const QString folded = LibraryText::searchForm(text);
                                            // The search forms are compared, not the raw texts, so
                                            // a rewritten file that searches the same is not
                                            // reported as changed.
                                            changed.compare(s.id, folded, previousFolded.value(s.id));
                                            result.texts.insert(s.id, text);
                                            result.folded.insert(s.id, folded);
                                        }
                                        result.revisions.insert(s.id, revision);
                                    }
                                    result.changed = changed.take();
                                    // Worth its cost only when many texts changed, and only if it
                                    // was asked for.
                                    if (indexWords && !fewChanged(result.changed, records.size())) {
                                        result.wordIndex = LibraryWordIndex::build(
                                            records, LibrarySearchTexts{result.folded, annotations}, cancel.get());
                                        result.records = records;
                                        // No index comes back from a build that did not finish,
                                        // and then the match buffers are not needed either.
                                        if (result.wordIndex)
                                            result.matchBuffers = LibraryListCache::matchBuffers(records.size());
                                    }
                                    return result;
                                }),
              this, [this, generation](TextIndexBuild result) {
                  --m_textJobs;
                  // A newer build has been started and brings its own texts.
                  if (generation != m_textGeneration) {
                      releaseInBackground(std::move(result));
                      return;
                  }
                  // The texts they replace go on a worker: freeing those of
                  // 100,000 prompts here is a long turn.
                  releaseInBackground(std::exchange(m_textIndex, std::move(result.texts)));
                  releaseInBackground(std::exchange(m_searchTexts.text, std::move(result.folded)));
                  releaseInBackground(std::exchange(m_textRevisions, std::move(result.revisions)));
                  // Set before updated() is emitted, so that listeners can ask what the update
                  // changed.
                  m_changedByLastUpdate = std::move(result.changed);
                  // Of many annotation texts changed since, it is let go.
                  if (result.wordIndex && m_annotationsChangedSinceTexts)
                      m_wordIndexOfLastUpdate =
                          WordIndexWithTexts{std::move(result.wordIndex), std::move(result.records),
                                             *m_annotationsChangedSinceTexts, std::move(result.matchBuffers)};
                  // Frees what was not moved out, such as a word index that was let go, away from
                  // this thread.
                  releaseInBackground(std::move(result));
                  emit updated();
                  // The word index is on offer only while updated() is being emitted: a slot
                  // called directly can take it, and whatever is left is freed here.
                  if (m_wordIndexOfLastUpdate)
                      releaseInBackground(*std::exchange(m_wordIndexOfLastUpdate, std::nullopt));
              });
}

// Walks the rows here to gather their annotation data and a hash over it, and starts a worker only
// when that hash differs from the last one.
void LibrarySearchIndexes::rebuildAnnotations(const QList<LibraryRecord>& records,
                                              const QHash<QUuid, QByteArray>& annotations, AppLanguage language)
{
    QList<std::pair<QUuid, QByteArray>> data;
    size_t key = qHash(rawValue(language));
    for (const LibraryRecord& r : records) {
        const auto annotation = annotations.constFind(r.id);
        if (annotation == annotations.cend())
            continue;
        data.append({r.id, *annotation});
        // The hash covers the language, the ids and the data in row order, so a change in any of
        // them leads to a new build.
        key = qHashMulti(key, r.id, *annotation);
    }
    if (m_annotationKey && *m_annotationKey == key)
        return;
    // Set at the start, not when the build is done, so that a second call with the same data does
    // not start another build meanwhile.
    m_annotationKey = key;
    const quint64 generation = ++m_annotationGeneration;
    ++m_annotationJobs;
    struct AnnotationBuild {
        QHash<QUuid, QString> index;
        QHash<QUuid, QString> folded;
        std::optional<QList<QUuid>> changed;
    };
    thenLater(QtConcurrent::run(backgroundPool(),
                                [data = std::move(data), language, previous = m_searchTexts.annotation] {
                                    AnnotationBuild result;
                                    result.index = LibraryIndexes::buildAnnotationIndex(data, language);
                                    result.folded = LibraryIndexes::searchForms(result.index);
                                    ChangedTexts changed;
                                    // An id that is new here compares against a null text. QString
                                    // treats null and empty as equal, so a new annotation without
                                    // text is not listed.
                                    for (auto it = result.folded.cbegin(); it != result.folded.cend(); ++it)
                                        changed.compare(it.key(), it.value(), previous.value(it.key()));
                                    // Annotations that are gone have no entry in the new hash and
                                    // were not seen above; each one that had text counts as
                                    // changed to empty.
                                    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
                                        if (!result.folded.contains(it.key()))
                                            changed.compare(it.key(), QString(), it.value());
                                    }
                                    result.changed = changed.take();
                                    return std::make_shared<AnnotationBuild>(std::move(result));
                                }),
              this, [this, generation](const std::shared_ptr<AnnotationBuild>& result) {
                  --m_annotationJobs;
                  if (generation != m_annotationGeneration)
                      return;
                  releaseInBackground(std::exchange(m_annotationIndex, std::move(result->index)));
                  releaseInBackground(std::exchange(m_searchTexts.annotation, std::move(result->folded)));
                  // Has to come before the next line, which moves the list away.
                  noteAnnotationsChanged(result->changed);
                  m_changedByLastUpdate = std::move(result->changed);
                  emit updated();
              });
}

} // namespace kestrum
