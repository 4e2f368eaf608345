#pragma once

#include "LibraryLists.h"
#include "LibraryRecord.h"
#include "LibraryRowKeys.h"
#include "LibraryRowsEdit.h"
#include "LibraryRowsLoader.h"
#include "LibraryRowsUpdate.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace kestrum {

class ModelContext;

// The library window's rows, kept current with the store. The first read
// may run off the main thread on a connection of its own; after a prompt
// action only the prompts it wrote are read again; any other write is read
// in the background while the rows stay as they were (a store that lives
// only in memory is read at once). Main thread only.
class LibraryStoreRows : public QObject {
    Q_OBJECT
public:
    // The read made off the main thread (tests wrap it).
    using Loader = std::function<std::optional<LibraryRowsRead>(const QString& storePath, const QString& language)>;
    // A background read that keeps meeting writes shows its newest rows and
    // reads again.
    static constexpr int kBackgroundAttempts = 3;
    // After that many reads overtaken by writes the newest is shown, and the
    // store read again after this pause.
    static constexpr int kBehindRetryMs = 1000;
    // From this many rows, rows a worker still holds, or rows without room
    // for new ones, are copied on a worker before a change in place (below
    // it the copy is cheap enough here).
    static constexpr qsizetype kCopyOffThreadRows = 10000;
    // From this many rows changed by one edit (on such a list), the edit is
    // applied on a worker when its caller can wait for it.
    static constexpr qsizetype kEditOffThreadRows = 1000;

    struct Change {
        // The tag statistics, when the read made them.
        std::optional<QList<LibraryLists::Named>> tagStats;
        // The whole library was read: what is built from the rows follows.
        bool wholeRead = true;
        // A whole read of the same prompts in the same order as the rows
        // before it (other fields may differ): positions into the rows still
        // point at the same prompts.
        bool samePositions = false;
        // Prompts an action removed.
        QList<QUuid> removed;
        // Unless the whole library was read: the rows as they were of the
        // prompts replaced or removed, the positions the removed rows had
        // (ascending; the rows after them moved up), and the prompts whose
        // rows were replaced or added.
        QList<LibraryRecord> before;
        QList<qsizetype> removedPositions;
        QList<QUuid> changed;
        // Where the rows replaced or added stand after the change (those of
        // `changed` not in `retagged`), so no listener looks them up.
        QList<qsizetype> changedAt;
        // Rows in `changed` whose tags alone changed are not in `before`
        // (a tag on thousands of prompts made that copy too slow here): the
        // tags they showed, and where they stand after the change.
        struct Retagged {
            QUuid id;
            QStringList tags;
            qsizetype at = -1;
        };
        QList<Retagged> retagged;

        // The text files of the replaced prompts were written too: what is
        // built from their texts must read them again.
        bool textsChanged = false;
    };

    // `languageCode`: the interface language the rows are made in, asked
    // at each read. `onChange` (may be empty) and rowsChanged() follow every
    // change of the rows.
    LibraryStoreRows(ModelContext& context, std::function<QString()> languageCode, bool firstReadInBackground,
                     std::function<void(const Change&)> onChange, QObject* parent = nullptr);

    void setLoader(Loader loader) { m_loader = std::move(loader); }
    void setCopyOffThreadRows(qsizetype rows) { m_copyOffThreadRows = rows; }
    void setEditOffThreadRows(qsizetype rows) { m_editOffThreadRows = rows; }
    // Until the first background read is in.
    bool isLoading() const { return m_loading; }
    // Some read of the store is in: records() show it.
    bool hasRows() const { return m_hasRows; }
    // A write the rows do not show yet is being read in the background, or
    // changes wait for the rows to be copied off the main thread.
    bool isRefreshing() const { return m_refreshing || isCopying(); }

    const QList<LibraryRecord>& records() const { return m_records; }
    // Annotation data of the prompts that have it.
    const QHash<QUuid, QByteArray>& annotations() const { return m_annotations; }
    std::optional<qsizetype> positionOf(const QUuid& id) const;
    // The capture type and id of each of records() by position.
    const LibraryRowKeys& keys() const { return m_keys; }

    // Reads the store now, on this thread.
    void readNow();
    // Starts the first read when it is to run in the background; false when
    // there is none to start (also when it was started before).
    bool startFirstRead();
    // Follows a write to the store: nothing when the rows already show it,
    // else the store is read again in the background. While a read runs,
    // that read is checked against the store instead when it ends.
    void reload();
    // The whole library was replaced (a restore): the next background read
    // is shown even when other connections wrote during it, instead of
    // being read again first; a later read follows as for any read behind.
    void showNextRead() { m_showNextRead = true; }
    // Runs `work`, a write of the prompts `ids`, in one transaction; when the
    // rows showed the store just before it, only those prompts are read again
    // (`textsChanged`: their text files were written as well).
    bool write(const QList<QUuid>& ids, const std::function<bool()>& work, bool textsChanged = false);
    // The connection the rows read and write(): writes meant to be followed
    // in place must run on it.
    ModelContext& context() const { return m_context; }
    // Follows a write another connection committed: when the rows showed
    // the store just before it (and are in the edit's language, if it made
    // rows), the edit is applied in place; otherwise the store is read
    // again as reload() does. Returns whether it was applied.
    // With `followed`, an edit of a large list that only removes rows, or
    // that changes many, is applied on a worker (the rows stay as they were
    // meanwhile); `followed` runs once the change is announced, or at once
    // when the rows are made here or read again. Without it the change is
    // made here.
    bool applyEdit(const LibraryRowsEdit& edit, std::function<void()> followed = {});

signals:
    // The rows changed (after `onChange`).
    void rowsChanged(const kestrum::LibraryStoreRows::Change& change);

private:
    struct WaitingStep {
        qsizetype adding = 0;
        std::function<void()> step;
        // A removal made on a worker does not need the rows ours alone.
        bool ownRows = true;
        // Told when the step is dropped for a whole read.
        std::function<void()> followed;
    };

    void announce(const Change& change);
    void install(QList<LibraryRecord> records, const QList<std::pair<QUuid, QByteArray>>& annotations,
                 std::optional<qint64> serial, const QString& language,
                 std::optional<QList<LibraryLists::Named>> tagStats = std::nullopt,
                 std::optional<QHash<QUuid, qsizetype>> positions = std::nullopt,
                 std::optional<LibraryRowKeys> keys = std::nullopt);
    void readInBackground();
    void finishBackgroundRead(std::optional<LibraryRowsRead>& read);
    // Whether the rows show the store at `serial` in the current language.
    bool rowsShow(const std::optional<qint64>& serial) const;
    void readAgain(const QList<QUuid>& ids, qint64 serial, bool textsChanged);
    // The same prompts in the same order.
    static bool samePrompts(const QList<LibraryRecord>& a, const QList<LibraryRecord>& b);
    // The rows as they are of `replaced` and `removed`, and the positions of
    // the removed ones, before a change in place.
    // `retagged`: rows whose tags alone change, unless also replaced.
    static Change changeOf(const QList<LibraryRecord>& records, const QHash<QUuid, qsizetype>& positions,
                           const QList<QUuid>& replaced, const QList<QUuid>& removed,
                           const QList<LibraryRowsEdit::Tags>& retagged = {});
    // Once the change is applied (`positions` as they are then): the
    // positions changeOf() took moved up past the removed rows, and those of
    // the `added` rows.
    static void placeChanged(Change& change, const QHash<QUuid, qsizetype>& positions,
                             const QList<QUuid>& added = {});
    // Runs `step`, a change of the rows in place that adds `adding` rows,
    // now or, while a worker still holds a large list of them or the new
    // rows do not fit in it, once a copy made off this thread is in.
    void changeInPlace(qsizetype adding, std::function<void()> step);
    // Whether a change adding `adding` rows is cheap here: the rows are few,
    // or ours alone with room for the new ones.
    bool canChangeHere(qsizetype adding) const;
    // Copies the rows on a worker, with room for `adding` more; the waiting
    // steps run once it is in.
    void copyOffThread(qsizetype adding);
    void finishCopy(QList<LibraryRecord> copy);
    // Runs the steps that waited, in order, until one has to wait again.
    void runWaitingSteps(const QList<WaitingStep>& steps);
    // The rows, their positions and keys with an edit applied, and the
    // change announced for it: made on a worker.
    struct Edited {
        QList<LibraryRecord> records;
        QHash<QUuid, qsizetype> positions;
        LibraryRowKeys keys;
        Change change;
    };
    static Edited edited(const QList<LibraryRecord>& rows, const QHash<QUuid, qsizetype>& positions,
                         const LibraryRowKeys& keys, const LibraryRowsEdit& edit);
    // Applies `edit` to the rows, their positions, annotations and keys (here
    // or on a worker's copies), and returns the change it made.
    static Change applyTo(const LibraryRowsEdit& edit, QList<LibraryRecord>& records,
                          QHash<QUuid, qsizetype>& positions, QHash<QUuid, QByteArray>& annotations,
                          LibraryRowKeys& keys);
    // Applies `edit` to the rows on a worker; later changes wait for them.
    void editOffThread(const LibraryRowsEdit& edit, std::function<void()> followed);
    void finishEdit(Edited edited);
    // Changes wait while the rows are copied, and only then.
    bool isCopying() const { return !m_waitingSteps.isEmpty(); }

    ModelContext& m_context;
    const std::function<QString()> m_languageCode;
    const std::function<void(const Change&)> m_onChange;
    Loader m_loader = &LibraryRowsLoader::load;
    QString m_storePath;

    QList<LibraryRecord> m_records;
    QHash<QUuid, QByteArray> m_annotations;
    QHash<QUuid, qsizetype> m_positions;
    LibraryRowKeys m_keys;
    // The store's write serial and the language the rows were made at.
    std::optional<qint64> m_rowsSerial;
    QString m_rowsLanguage;
    bool m_loading = false;
    bool m_firstReadStarted = false;
    bool m_hasRows = false;
    bool m_refreshing = false;
    // A prompt action's transaction runs: it brings the rows along itself.
    bool m_writing = false;
    int m_backgroundAttempts = 0;
    bool m_showNextRead = false;
    qsizetype m_copyOffThreadRows = kCopyOffThreadRows;
    qsizetype m_editOffThreadRows = kEditOffThreadRows;
    quint64 m_copyGeneration = 0;
    QList<WaitingStep> m_waitingSteps;
};

} // namespace kestrum
