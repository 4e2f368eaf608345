#pragma once

#include "ScreenshotAnnotation.h"
#include "core/store/AnnouncePacer.h"

#include <QFuture>
#include <QObject>
#include <QUuid>
#include <chrono>
#include <utility>

namespace kestrum {

class Database;
class ModelContext;
class ScreenshotAnnotationService;
class TranslationService;

// Completes screenshot annotations: translates their title and summary into
// the interface languages they lack, gives an annotation to screenshot
// prompts without one and rebuilds those of older generations.
//
// Only the prompt's id is held while a translation is awaited. Afterwards
// the prompt is fetched again: a prompt deleted meanwhile is left alone (the
// result is dropped, never written back), one whose annotation now has another
// source text is skipped, and otherwise only the languages still missing are
// added, written with an update of that prompt. Lives on the main thread with
// the store; the model context and the services must outlive it.
class ScreenshotAnnotationEnrichment : public QObject {
    Q_OBJECT
public:
    // Missing languages a backfill run hands to translation.
    static constexpr int translationBudget = 400;
    // Screenshot prompts a backfill's worker visits per batch.
    static constexpr int backfillBatchSize = 50;

    ScreenshotAnnotationEnrichment(const ScreenshotAnnotationService& annotations, TranslationService& translations,
                                   QObject* parent = nullptr);

    // The annotation with a title and a summary for every missing language
    // whose two translations both came back non-empty; translations run one
    // at a time. Never blocks; may finish on the translation thread (main).
    QFuture<ScreenshotAnnotation> filled(const ScreenshotAnnotation& annotation) const;

    // Missing languages of the annotation that a translation could fill now:
    // not its source language, a pair the translator may serve, source title
    // and summary present and within the length limit. What the budget counts.
    int translatableCount(const ScreenshotAnnotation& annotation) const;

    // After a new screenshot prompt was saved: translates its annotation in
    // the background. Returns at once; the future finishes when the work is
    // done (already finished when there was nothing to do).
    QFuture<void> enrichAnnotation(const QUuid& id, ModelContext& context);

    // Visits every screenshot prompt once: makes missing annotations, rebuilds
    // old ones and translates within the budget. A worker with a connection
    // of its own reads the ids, then reads, rebuilds and writes the prompts
    // a batch at a time, each in a transaction of its own; the main thread
    // hears of the prompts written (promptsChanged: every change heard makes
    // the open windows read the whole library again, so at most once per
    // announce interval and at the end) and asks for the translations one
    // after the other. Prompts added while it runs are not visited. The
    // future finishes after the last.
    QFuture<void> backfillAnnotations(ModelContext& context);
    void setAnnounceInterval(std::chrono::milliseconds interval) { m_announceInterval = interval; }

    struct Visited {
        QList<QUuid> written;
        // The visited prompts' annotations as stored now, by prompt.
        QList<std::pair<QUuid, ScreenshotAnnotation>> annotations;
    };
    // Makes or rebuilds the annotations of the prompts `ids` where needed and
    // writes them; prompts gone or with undecodable data are left alone. On
    // the thread that owns `context`.
    static Visited visitScreenshots(ModelContext& context, const ScreenshotAnnotationService& annotations,
                                    const QList<QUuid>& ids);

signals:
    // Prompts the backfill wrote over a connection of its own.
    void promptsChanged(const QList<QUuid>& ids);

private:
    struct BackfillRun;
    void continueBackfill(const std::shared_ptr<BackfillRun>& run);
    void visitNextBatch(const std::shared_ptr<BackfillRun>& run);
    void takeVisited(const std::shared_ptr<BackfillRun>& run, const Visited& visited);
    static QList<QUuid> screenshotIds(Database& db);
    // Writes the languages `result` added to `before` into the prompt's
    // annotation as it is now; false when nothing was written.
    static bool applyTranslations(ModelContext& context, const QUuid& id, const ScreenshotAnnotation& before,
                                  const ScreenshotAnnotation& result);

    // Tells of the prompts the run wrote and has not told of yet, when the
    // interval has passed since it last told or `last`.
    void announce(BackfillRun& run, bool last);

    const ScreenshotAnnotationService& m_annotations;
    TranslationService& m_translations;
    std::chrono::milliseconds m_announceInterval = AnnouncePacer::kInterval;
};

} // namespace kestrum
