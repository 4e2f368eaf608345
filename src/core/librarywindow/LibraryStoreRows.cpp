#include "LibraryStoreRows.h"

#include "LibraryRowsQuery.h"
#include "LibraryRowsUpdate.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/store/ModelContext.h"
#include "core/store/StoreReader.h"

#include <QLoggingCategory>
#include <QtConcurrent>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace kestrum {

namespace {

Q_LOGGING_CATEGORY(lcLibraryRows, "kestrum.librarywindow")

} // namespace

LibraryStoreRows::LibraryStoreRows(ModelContext& context, std::function<QString()> languageCode,
                                   bool firstReadInBackground, std::function<void(const Change&)> onChange,
                                   QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_languageCode(std::move(languageCode))
    , m_onChange(std::move(onChange))
    , m_storePath(StoreReader::pathOf(m_context.database()))
    , m_loading(firstReadInBackground)
{ }

std::optional<qsizetype> LibraryStoreRows::positionOf(const QUuid& id) const
{
    const auto it = m_positions.constFind(id);
    if (it == m_positions.cend())
        return std::nullopt;
    return *it;
}

void LibraryStoreRows::reload()
{
    if (m_loading || m_writing)
        return; // the running read or the action checks the store itself
    if (rowsShow(m_context.writeSerial()))
        return;
    if (m_storePath.isEmpty()) {
        readNow();
        return;
    }
    if (m_refreshing)
        return; // its result is checked against the store when it arrives
    m_refreshing = true;
    m_backgroundAttempts = 0;
    readInBackground();
}

bool LibraryStoreRows::rowsShow(const std::optional<qint64>& serial) const
{
    return serial && m_rowsSerial && *serial == *m_rowsSerial && m_rowsLanguage == m_languageCode();
}

void LibraryStoreRows::readNow()
{
    // The serial first: rows read after it are at least that new, so a
    // later write is never taken as shown.
    const std::optional<qint64> serial = m_context.writeSerial();
    const QString code = m_languageCode();
    QString error;
    std::optional<LibraryRowsQuery::Result> read = LibraryRowsQuery::read(m_context.database(), code, &error);
    if (!read) {
        qCWarning(lcLibraryRows) << "library read failed:" << error;
        return;
    }
    install(std::move(read->rows), read->annotations, serial, code);
}

bool LibraryStoreRows::startFirstRead()
{
    if (!m_loading || m_firstReadStarted)
        return false;
    m_firstReadStarted = true;
    if (!m_storePath.isEmpty()) {
        m_backgroundAttempts = 0;
        readInBackground();
        return true;
    }
    m_loading = false; // a store without a file is read at once
    readNow();
    return true;
}

void LibraryStoreRows::install(QList<LibraryRecord> records, const QList<std::pair<QUuid, QByteArray>>& annotations,
                               std::optional<qint64> serial, const QString& language,
                               std::optional<QList<LibraryLists::Named>> tagStats,
                               std::optional<QHash<QUuid, qsizetype>> positions,
                               std::optional<LibraryRowKeys> keys)
{
    Change change;
    change.samePositions = m_hasRows && samePrompts(m_records, records);
    // The rows they replace are let go on a worker: freeing 100,000 of them
    // holds the main thread as long as copying them would.
    releaseInBackground(std::exchange(m_records, std::move(records)));
    // A whole read shows every change that waited for a copy of the rows.
    QList<std::function<void()>> followed;
    if (isCopying()) {
        for (const WaitingStep& waiting : std::as_const(m_waitingSteps)) {
            if (waiting.followed)
                followed.append(waiting.followed);
        }
        m_waitingSteps.clear();
        ++m_copyGeneration;
    }
    m_rowsSerial = serial;
    m_rowsLanguage = language;
    releaseInBackground(
        std::exchange(m_positions, positions ? std::move(*positions) : LibraryRowsRead::positionsOf(m_records)));
    releaseInBackground(std::exchange(m_keys, keys ? std::move(*keys) : LibraryRowKeys(m_records)));
    m_annotations.clear();
    m_annotations.reserve(annotations.size());
    for (const auto& [id, data] : annotations)
        m_annotations.insert(id, data);
    m_hasRows = true;
    change.tagStats = std::move(tagStats);
    announce(change);
    for (const std::function<void()>& f : std::as_const(followed))
        f();
}

bool LibraryStoreRows::samePrompts(const QList<LibraryRecord>& a, const QList<LibraryRecord>& b)
{
    return a.size() == b.size()
           && std::equal(a.cbegin(), a.cend(), b.cbegin(),
                         [](const LibraryRecord& x, const LibraryRecord& y) { return x.id == y.id; });
}

void LibraryStoreRows::announce(const Change& change)
{
    if (m_onChange)
        m_onChange(change);
    emit rowsChanged(change);
}

void LibraryStoreRows::readInBackground()
{
    ++m_backgroundAttempts;
    // Shared, not copied: a copy of the result would share its lists with
    // the future, and the first write access would copy them whole.
    thenLater(QtConcurrent::run(backgroundPool(),
                                [loader = m_loader, path = m_storePath, code = m_languageCode()] {
                                    return std::make_shared<std::optional<LibraryRowsRead>>(loader(path, code));
                                }),
              this,
              [this](const std::shared_ptr<std::optional<LibraryRowsRead>>& read) { finishBackgroundRead(*read); });
}

void LibraryStoreRows::finishBackgroundRead(std::optional<LibraryRowsRead>& read)
{
    // Rows of an older state of the store, or for another language, are
    // dropped: read again.
    const std::optional<qint64> serial = m_context.writeSerial();
    const bool inLanguage = read && serial && read->language == m_languageCode();
    const bool current = inLanguage && read->serial == *serial;
    const bool show = inLanguage && std::exchange(m_showNextRead, false);
    if (!current && !show && read && serial && m_backgroundAttempts < kBackgroundAttempts) {
        releaseInBackground(std::exchange(read, std::nullopt));
        readInBackground();
        return;
    }
    m_loading = false;
    m_refreshing = false;
    if (!inLanguage) {
        readNow();
        return;
    }
    install(std::move(read->rows), read->annotations, read->serial, read->language, std::move(read->tagStats),
            std::move(read->positions), std::move(read->keys));
    // Other connections kept writing during every read (after a restore
    // they do for minutes): the newest read is shown, and the store is read
    // again shortly, off this thread, where a whole read would hold it for
    // seconds at a large library.
    if (!current)
        QTimer::singleShot(kBehindRetryMs, this, &LibraryStoreRows::reload);
}

bool LibraryStoreRows::write(const QList<QUuid>& ids, const std::function<bool()>& work, bool textsChanged)
{
    // The serial inside the transaction: writers are serialised, so between
    // `before` and `after` only this work wrote.
    std::optional<qint64> before;
    std::optional<qint64> after;
    m_writing = true;
    const bool ok = m_context.transaction([&] {
        before = m_context.writeSerial();
        if (!work())
            return false;
        after = m_context.writeSerial();
        return true;
    });
    m_writing = false;
    if (!ok) // before the store is looked at again, which clears the error
        qCWarning(lcLibraryRows) << "library write failed:" << m_context.lastError();
    if (ok && after && !m_loading && rowsShow(before))
        readAgain(ids, *after, textsChanged);
    else
        reload();
    return ok;
}

bool LibraryStoreRows::applyEdit(const LibraryRowsEdit& edit, std::function<void()> followed)
{
    const auto done = [&followed] {
        if (followed)
            followed();
    };
    const bool applies = !m_loading && !m_writing && rowsShow(edit.before)
                         && (!edit.madeInLanguage() || edit.language == m_rowsLanguage);
    if (!applies) {
        reload();
        done();
        return false;
    }
    m_rowsSerial = edit.after;
    if (edit.isEmpty()) {
        done();
        return true;
    }
    // A large list: rows gone (moving every later row and its position
    // here would hold this thread for long), or many rows changed (a tag on
    // thousands of prompts). A worker makes the rows with the edit applied,
    // and only they are looked at here.
    const bool many = edit.fieldIds.size() + edit.retagged.size() + edit.replaced.size() >= m_editOffThreadRows;
    if (followed && (edit.removesOnly() || many) && m_records.size() >= m_copyOffThreadRows) {
        if (isCopying()) {
            m_waitingSteps.append({0, [this, edit, followed] { editOffThread(edit, followed); }, false, followed});
        } else {
            editOffThread(edit, std::move(followed));
        }
        return true;
    }
    changeInPlace(0, [this, edit] {
        const Change change = applyTo(edit, m_records, m_positions, m_annotations, m_keys);
        // No text file or annotation changed: what is built from them stays,
        // less the prompts that are gone.
        announce(change);
    });
    done();
    return true;
}

void LibraryStoreRows::readAgain(const QList<QUuid>& ids, qint64 serial, bool textsChanged)
{
    QList<LibraryRowsUpdate::Changed> changed;
    changed.reserve(ids.size());
    for (const QUuid& id : ids) {
        std::optional<PromptItem> prompt = m_context.fetchPrompt(id);
        if (!prompt && !m_context.lastError().isEmpty()) {
            qCWarning(lcLibraryRows) << "prompt read failed:" << m_context.lastError();
            m_rowsSerial.reset(); // the whole store is read again
            reload();
            return;
        }
        changed.append({id, std::move(prompt)});
    }
    m_rowsSerial = serial;
    if (changed.isEmpty())
        return; // a write that no row shows
    qsizetype adding = 0;
    for (const LibraryRowsUpdate::Changed& c : changed)
        adding += c.prompt && !m_positions.contains(c.id) ? 1 : 0;
    changeInPlace(adding, [this, changed = std::move(changed), textsChanged] {
        QList<QUuid> replaced;
        QList<QUuid> removed;
        for (const LibraryRowsUpdate::Changed& c : changed)
            (c.prompt ? replaced : removed).append(c.id);
        Change change = changeOf(m_records, m_positions, replaced, removed);
        QList<QUuid> added;
        for (const LibraryRowsUpdate::Changed& c : changed) {
            if (c.prompt && !m_positions.contains(c.id))
                added.append(c.id);
        }
        change.changed.append(added);
        LibraryRowsUpdate::apply(m_records, m_positions, m_annotations, changed, m_rowsLanguage);
        placeChanged(change, m_positions, added);
        m_keys.rowsChanged(m_records, change.removedPositions, change.changedAt);
        // Unless the action wrote text files, what is built from the texts
        // stays, less the prompts that are gone.
        change.textsChanged = textsChanged;
        announce(change);
    });
}

bool LibraryStoreRows::canChangeHere(qsizetype adding) const
{
    const qsizetype size = m_records.size();
    return size < m_copyOffThreadRows || (m_records.isDetached() && size + adding <= m_records.capacity());
}

void LibraryStoreRows::changeInPlace(qsizetype adding, std::function<void()> step)
{
    if (isCopying()) {
        m_waitingSteps.append({adding, std::move(step), true, {}});
        return;
    }
    if (canChangeHere(adding)) {
        step();
        return;
    }
    // A worker (an index or list build) still reads these rows, or new rows
    // do not fit in them: the change would copy all of them here, tens of
    // megabytes at this size. The copy is made on a worker, with room to grow.
    m_waitingSteps.append({adding, std::move(step), true, {}});
    copyOffThread(adding);
}

void LibraryStoreRows::copyOffThread(qsizetype adding)
{
    thenLater(QtConcurrent::run(backgroundPool(),
                                [rows = m_records, capacity = LibraryRecord::capacityFor(m_records.size() + adding)] {
                                    auto copy = std::make_shared<QList<LibraryRecord>>();
                                    copy->reserve(capacity);
                                    copy->append(rows);
                                    return copy;
                                }),
              this, [this, generation = m_copyGeneration](const std::shared_ptr<QList<LibraryRecord>>& copy) {
                  if (generation == m_copyGeneration)
                      finishCopy(std::move(*copy));
                  else
                      releaseInBackground(std::move(*copy));
              });
}

void LibraryStoreRows::finishCopy(QList<LibraryRecord> copy)
{
    // The rows as they were may be ours alone by now: let them go on a worker.
    releaseInBackground(std::exchange(m_records, std::move(copy)));
    runWaitingSteps(std::exchange(m_waitingSteps, {}));
}

void LibraryStoreRows::runWaitingSteps(const QList<WaitingStep>& steps)
{
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // A change made while a step was announced waits for a copy: the
        // rest wait behind it.
        if (isCopying()) {
            m_waitingSteps.append(steps.mid(i));
            return;
        }
        // A step before may have handed the rows to a worker again (an index
        // build follows a new prompt): the rest wait for another copy.
        if (steps[i].ownRows && !canChangeHere(steps[i].adding)) {
            m_waitingSteps = steps.mid(i);
            qsizetype adding = 0;
            for (const WaitingStep& waiting : std::as_const(m_waitingSteps))
                adding += waiting.adding;
            copyOffThread(adding);
            return;
        }
        steps[i].step();
    }
}

void LibraryStoreRows::editOffThread(const LibraryRowsEdit& edit, std::function<void()> followed)
{
    // Its place in the queue: later changes wait until the rows are in.
    m_waitingSteps.append({0, {}, false, std::move(followed)});
    thenLater(QtConcurrent::run(backgroundPool(),
                                [rows = m_records, positions = m_positions, keys = m_keys, edit] {
                                    return std::make_shared<Edited>(edited(rows, positions, keys, edit));
                                }),
              this, [this, generation = m_copyGeneration](const std::shared_ptr<Edited>& result) {
                  if (generation == m_copyGeneration)
                      finishEdit(std::move(*result));
                  else
                      releaseInBackground(std::move(*result));
              });
}

LibraryStoreRows::Edited LibraryStoreRows::edited(const QList<LibraryRecord>& rows,
                                                  const QHash<QUuid, qsizetype>& positions,
                                                  const LibraryRowKeys& keys, const LibraryRowsEdit& edit)
{
    Edited result;
    if (edit.removesOnly()) {
        // Only the rows kept are copied, in one pass.
        LibraryRowsUpdate::Removal removal = LibraryRowsUpdate::without(rows, positions, edit.removed);
        result.records = std::move(removal.records);
        result.positions = std::move(removal.positions);
        result.keys = std::move(removal.keys);
        result.change.wholeRead = false;
        result.change.removed = std::move(removal.removed);
        result.change.before = std::move(removal.before);
        result.change.removedPositions = std::move(removal.removedPositions);
        return result;
    }
    // Copied whole, with room for new rows, as a change here would.
    result.records.reserve(LibraryRecord::capacityFor(rows.size()));
    result.records.append(rows);
    result.positions = positions;
    result.keys = keys;
    QHash<QUuid, QByteArray> annotations; // those of removed rows go on the main thread
    result.change = applyTo(edit, result.records, result.positions, annotations, result.keys);
    return result;
}

LibraryStoreRows::Change LibraryStoreRows::applyTo(const LibraryRowsEdit& edit, QList<LibraryRecord>& records,
                                                   QHash<QUuid, qsizetype>& positions,
                                                   QHash<QUuid, QByteArray>& annotations, LibraryRowKeys& keys)
{
    QList<QUuid> replaced = edit.fieldIds;
    for (const LibraryRecord& row : edit.replaced)
        replaced.append(row.id);
    Change change = changeOf(records, positions, replaced, edit.removed, edit.retagged);
    edit.apply(records, positions, annotations);
    placeChanged(change, positions);
    keys.rowsChanged(records, change.removedPositions, change.changedAt);
    return change;
}

void LibraryStoreRows::finishEdit(Edited edited)
{
    const WaitingStep placeholder = m_waitingSteps.takeFirst();
    releaseInBackground(std::exchange(m_records, std::move(edited.records)));
    releaseInBackground(std::exchange(m_positions, std::move(edited.positions)));
    releaseInBackground(std::exchange(m_keys, std::move(edited.keys)));
    for (const QUuid& id : std::as_const(edited.change.removed))
        m_annotations.remove(id);
    // Changes made while this is announced wait behind the ones waiting.
    announce(edited.change);
    releaseInBackground(std::move(edited.change));
    if (placeholder.followed)
        placeholder.followed();
    runWaitingSteps(std::exchange(m_waitingSteps, {}));
}

LibraryStoreRows::Change LibraryStoreRows::changeOf(const QList<LibraryRecord>& records,
                                                    const QHash<QUuid, qsizetype>& positions,
                                                    const QList<QUuid>& replaced, const QList<QUuid>& removed,
                                                    const QList<LibraryRowsEdit::Tags>& retagged)
{
    Change change;
    change.wholeRead = false;
    // Sized once: a tag on many prompts changes thousands of rows.
    change.before.reserve(replaced.size() + removed.size());
    change.changed.reserve(replaced.size() + retagged.size());
    change.changedAt.reserve(replaced.size());
    // Rows named before, by position: a flag per row costs less than a set
    // of thousands of ids.
    std::vector<char> seen(size_t(records.size()), 0);
    // A prompt's row as it was, once; its position, or nothing for a prompt
    // without a row or named before.
    const auto take = [&](const QUuid& id) -> std::optional<qsizetype> {
        const auto at = positions.constFind(id);
        if (at == positions.cend() || std::exchange(seen[size_t(*at)], 1))
            return std::nullopt;
        change.before.append(records[*at]);
        return *at;
    };
    for (const QUuid& id : replaced) {
        if (const std::optional<qsizetype> at = take(id)) {
            change.changed.append(id);
            change.changedAt.append(*at);
        }
    }
    // The removed rows are not retagged: marked first.
    QList<std::pair<QUuid, qsizetype>> gone;
    gone.reserve(removed.size());
    for (const QUuid& id : removed) {
        const auto at = positions.constFind(id);
        if (at != positions.cend() && !std::exchange(seen[size_t(*at)], 1))
            gone.append({id, *at});
    }
    // Their tags only: a row copied whole costs a reference count for each
    // of its texts, and thousands of them stall this thread.
    change.retagged.reserve(retagged.size());
    for (const LibraryRowsEdit::Tags& t : retagged) {
        const auto at = positions.constFind(t.id);
        if (at == positions.cend() || std::exchange(seen[size_t(*at)], 1))
            continue;
        change.retagged.append({t.id, records[*at].tags, *at});
        change.changed.append(t.id);
    }
    for (const auto& [id, at] : std::as_const(gone)) {
        change.before.append(records[at]);
        change.removed.append(id);
        change.removedPositions.append(at);
    }
    std::sort(change.removedPositions.begin(), change.removedPositions.end());
    return change;
}

void LibraryStoreRows::placeChanged(Change& change, const QHash<QUuid, qsizetype>& positions,
                                    const QList<QUuid>& added)
{
    // Rows replaced or retagged keep their place, less the removed rows
    // before them.
    if (!change.removedPositions.isEmpty()) {
        const QList<qsizetype>& removed = change.removedPositions;
        const auto moved = [&removed](qsizetype old) {
            return old - (std::lower_bound(removed.cbegin(), removed.cend(), old) - removed.cbegin());
        };
        for (qsizetype& at : change.changedAt)
            at = moved(at);
        for (Change::Retagged& row : change.retagged)
            row.at = moved(row.at);
    }
    for (const QUuid& id : added) {
        if (const auto at = positions.constFind(id); at != positions.cend())
            change.changedAt.append(*at);
    }
}

} // namespace kestrum
