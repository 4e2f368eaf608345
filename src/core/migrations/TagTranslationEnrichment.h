#pragma once

#include "core/store/AnnouncePacer.h"
#include "core/store/TagEntity.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <chrono>

namespace kestrum {

class AppModelContainer;
class SmartTagEngine;

// One run of the translator enrichment of tag records, in batches.
//
// Threads: a worker reads the next records in rowid order over a connection
// of its own (narrow columns, a page at a time) and picks those that lack
// translations; the main thread asks the translator for them one after the
// other, holding only ids and the values it judged by; a worker then writes
// the batch in short transactions of `writeSize` records, pausing between
// them for a waiting writer, reading each record again by id: one
// deleted meanwhile is skipped, one whose name or translations changed
// meanwhile (a rename) is skipped too, so the user's change always stands.
// Only existing records are updated. The main thread hears of a batch only
// when it changed something (the container's changed()).
//
// A tag name is on many records (one per prompt): the translator is asked
// once per name in a run, and its answer serves every record of that name.
// Every change announced makes the open windows read the whole library
// again: batches are large, and what they wrote is announced at most once
// per interval and at the end of the run.
class TagTranslationEnrichment : public QObject {
    Q_OBJECT
public:
    // Records that need translating, at most, per batch.
    static constexpr int batchSize = 1000;
    // Records written, at most, per transaction.
    static constexpr int writeSize = 100;

    TagTranslationEnrichment(AppModelContainer& container, SmartTagEngine& engine);

    void start();
    // How long written batches may wait to be announced (the end of the run
    // announces them in any case).
    void setAnnounceInterval(std::chrono::milliseconds interval) { m_pacer.setInterval(interval); }

    // The languages of `tag` that still need a translation: empty, equal to
    // the canonical name, or without Cyrillic letters for a Cyrillic name.
    static QStringList missingLanguages(const TagEntity& tag);

    struct Candidate {
        QUuid id;
        QString canonical;
        QString translationsData;
        QStringList missing;
        QHash<QString, QString> translated;
    };
    struct Batch {
        QList<Candidate> candidates;
        qint64 lastRowid = -1;
        bool last = true;
    };

signals:
    void finished();

private:
    void readBatch();
    void askNext();
    void writeBatch();

    QPointer<AppModelContainer> m_container;
    QString m_storePath;
    SmartTagEngine& m_engine;
    Batch m_batch;
    qsizetype m_next = 0;
    // The translator's answer for each name asked in this run.
    QHash<QString, QHash<QString, QString>> m_answers;
    AnnouncePacer m_pacer;
    bool m_unannounced = false;
};

} // namespace kestrum
