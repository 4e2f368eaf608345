/*
 * Adds missing translations to stored annotations, for one prompt or for all screenshots of a
 * store. filled() completes a private copy one language at a time, and applyTranslations() merges
 * that copy into whatever the store holds by then. A backfill collects the ids, then
 * continueBackfill() alternates between awaiting queued translations and visiting the next batch,
 * where annotations are generated or rebuilt. The progress of a run lives in a BackfillRun shared
 * by its callbacks. With a store path the batches run on the background pool over their own
 * connection, otherwise through the caller's context.
 */
#include "ScreenshotAnnotationEnrichment.h"

#include "ScreenshotAnnotationService.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/language/Graphemes.h"
#include "core/language/TranslationService.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "core/store/ModelContext.h"
#include "core/store/PromptCaptureType.h"
#include "core/store/StoreReader.h"

#include <QFuture>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

namespace {

bool present(const std::optional<QString>& text)
{
    return text.has_value() && !text->trimmed().isEmpty();
}

bool withinLimit(const std::optional<QString>& text)
{
    // The length is taken after trimming and in graphemes, so surrounding blanks do not use up the
    // limit.
    return present(text) && Graphemes::count(text->trimmed()) <= TranslationService::maxTextLength;
}

QFuture<std::optional<QString>> nothing()
{
    // A finished, empty answer lets a missing source text take the same path as a real
    // translation, so the chain goes on.
    return QtFuture::makeReadyFuture(std::optional<QString>());
}

// One run of filled(): the copy being completed and the languages left.
struct FillState {
    // Not owned: the service must stay alive until the chain has ended.
    TranslationService* translations = nullptr;
    ScreenshotAnnotation copy;
    QStringList codes;
    // Index of the next code to try. It moves on before a translation starts, so the callback
    // resumes with the following language.
    qsizetype next = 0;
    std::optional<QString> title;
    std::optional<QString> summary;
    QPromise<ScreenshotAnnotation> promise;
    bool done = false;

    void finish()
    {
        // An ordinary run comes here twice, from the end of fillNext() and from the destructor;
        // the second call returns at once.
        if (done)
            return;
        done = true;
        promise.addResult(copy);
        promise.finish();
    }
    // A translation future that was cancelled drops the chain: what was
    // added so far is still the answer.
    ~FillState() { finish(); }
};

// Starts at most one language per call and leaves the rest to the callback, which calls this
// again. The loop itself only skips the source language. A future that is already finished runs
// its Sync continuation inside then(), so with ready answers the calls nest, no deeper than the
// list of codes is long. The callbacks hold the state, which is what keeps it alive between
// languages.
void fillNext(const std::shared_ptr<FillState>& state)
{
    while (state->next < state->codes.size()) {
        const QString code = state->codes.at(state->next++);
        const QString source = state->copy.sourceLanguage;
        if (code == source)
            continue;
        QFuture<std::optional<QString>> title =
            present(state->title) ? state->translations->translate(*state->title, source, code) : nothing();
        title.then(QtFuture::Launch::Sync, [state, code, source](std::optional<QString> titleText) {
            QFuture<std::optional<QString>> summary = present(state->summary)
                                                          ? state->translations->translate(*state->summary, source, code)
                                                          : nothing();
            summary.then(QtFuture::Launch::Sync, [state, code, titleText](std::optional<QString> summaryText) {
                // Only a complete pair is stored. When the copy had just one half in this
                // language, that half is replaced too, so both come from the same source texts.
                if (titleText && !titleText->isEmpty() && summaryText && !summaryText->isEmpty()) {
                    state->copy.titles.insert(code, *titleText);
                    state->copy.summaries.insert(code, *summaryText);
                }
                fillNext(state);
            });
        });
        return;
    }
    state->finish();
}

std::optional<ScreenshotAnnotation> decoded(const PromptItem& prompt)
{
    // Absent and undecodable data both give nothing here. visitScreenshots() tests annotationData
    // itself, because it fills the first and leaves the second alone.
    if (!prompt.annotationData)
        return std::nullopt;
    return ScreenshotAnnotation::fromJson(*prompt.annotationData);
}

bool needsRebuild(const ScreenshotAnnotation& annotation)
{
    // A missing generation counts as old. The bound is a number of its own: raising
    // kCurrentGeneration does not by itself cause rebuilds.
    return !annotation.generation || *annotation.generation <= 2;
}

} // namespace

struct ScreenshotAnnotationEnrichment::BackfillRun {
    // Not owned: it must outlive the run, whose callbacks write translations through it.
    ModelContext* context = nullptr;
    // Empty for a store that lives only in memory: visited on this thread.
    QString path;
    // Fixed when the run starts; screenshots added later are not visited by it.
    QList<QUuid> ids;
    qsizetype next = 0;
    // Languages queued for translation so far, counted up towards translationBudget.
    int budget = 0;
    // Visited annotations that wait for their translations.
    QList<std::pair<QUuid, ScreenshotAnnotation>> toTranslate;
    // Written, not told of yet.
    QList<QUuid> unannounced;
    AnnouncePacer pacer;
    QPromise<void> promise;

    // Finishes the future also when the run is dropped halfway, so that nobody waits on it
    // forever.
    ~BackfillRun() { promise.finish(); }
};

ScreenshotAnnotationEnrichment::ScreenshotAnnotationEnrichment(const ScreenshotAnnotationService& annotations,
                                                               TranslationService& translations, QObject* parent)
    : QObject(parent)
    , m_annotations(annotations)
    , m_translations(translations)
{
}

QFuture<ScreenshotAnnotation> ScreenshotAnnotationEnrichment::filled(const ScreenshotAnnotation& annotation) const
{
    auto state = std::make_shared<FillState>();
    state->translations = &m_translations;
    state->copy = annotation;
    state->codes = annotation.missingLanguages();
    state->title = annotation.sourceTitle();
    state->summary = annotation.sourceSummary();
    QFuture<ScreenshotAnnotation> future = state->promise.future();
    // The promise has to be started first: with no language left, or with ready answers,
    // fillNext() finishes it before returning.
    state->promise.start();
    fillNext(state);
    return future;
}

int ScreenshotAnnotationEnrichment::translatableCount(const ScreenshotAnnotation& annotation) const
{
    // Translations are added only in pairs, so one source text that is absent, blank or too long
    // leaves nothing to do for any language.
    if (!withinLimit(annotation.sourceTitle()) || !withinLimit(annotation.sourceSummary()))
        return 0;
    int count = 0;
    for (const QString& code : annotation.missingLanguages()) {
        if (code != annotation.sourceLanguage && m_translations.mayTranslate(annotation.sourceLanguage, code))
            ++count;
    }
    return count;
}

bool ScreenshotAnnotationEnrichment::applyTranslations(ModelContext& context, const QUuid& id,
                                                       const ScreenshotAnnotation& before,
                                                       const ScreenshotAnnotation& result)
{
    // Equal values mean that no translation arrived, which spares the fetch and the write.
    if (result == before)
        return false;
    std::optional<PromptItem> prompt = context.fetchPrompt(id);
    if (!prompt)
        return false;
    std::optional<ScreenshotAnnotation> current = decoded(*prompt);
    // Rewritten meanwhile (another run, a rebuild): these translations are of
    // another text.
    if (!current || current->sourceLanguage != before.sourceLanguage
        || current->sourceTitle() != before.sourceTitle() || current->sourceSummary() != before.sourceSummary())
        return false;

    // Taken from the stored annotation, not from before. If German and French were missing and
    // German has been stored since, only French is added and the stored German stays.
    const QStringList stillMissing = current->missingLanguages();
    bool added = false;
    for (const QString& code : stillMissing) {
        const QString title = result.titles.value(code);
        const QString summary = result.summaries.value(code);
        if (title.isEmpty() || summary.isEmpty())
            continue;
        current->titles.insert(code, title);
        current->summaries.insert(code, summary);
        added = true;
    }
    if (!added)
        return false;
    prompt->annotationData = current->toJson();
    // An update never re-creates a prompt deleted in between; a failed write is dropped.
    return context.updatePrompt(*prompt);
}

QFuture<void> ScreenshotAnnotationEnrichment::enrichAnnotation(const QUuid& id, ModelContext& context)
{
    const std::optional<PromptItem> prompt = context.fetchPrompt(id);
    if (!prompt)
        return QtFuture::makeReadyFuture();
    const std::optional<ScreenshotAnnotation> annotation = decoded(*prompt);
    // With nothing to translate the future is already finished, so the caller can treat every
    // outcome alike.
    if (!annotation || annotation->missingLanguages().isEmpty() || translatableCount(*annotation) == 0)
        return QtFuture::makeReadyFuture();

    // The callback keeps this bare pointer, so the context must live until the translations are
    // in. The prompt is fetched again by id at that point, as it may have changed.
    ModelContext* store = &context;
    const ScreenshotAnnotation before = *annotation;
    return thenLater(filled(before), this, [store, id, before](const ScreenshotAnnotation& result) {
        applyTranslations(*store, id, before, result);
    });
}

QFuture<void> ScreenshotAnnotationEnrichment::backfillAnnotations(ModelContext& context)
{
    auto run = std::make_shared<BackfillRun>();
    run->context = &context;
    run->path = StoreReader::pathOf(context.database());
    run->pacer.setInterval(m_announceInterval);
    run->pacer.start();
    QFuture<void> future = run->promise.future();
    run->promise.start();

    // Here the ids are read and the batches visited through the caller's context, and the run may
    // be complete before the future is returned.
    if (run->path.isEmpty()) {
        run->ids = screenshotIds(context.database());
        continueBackfill(run);
        return future;
    }
    thenLater(QtConcurrent::run(backgroundPool(),
                                [path = run->path] {
                                    // A reader that cannot be opened gives an empty list, and the
                                    // run then ends without visiting anything.
                                    const std::unique_ptr<StoreReader> reader = StoreReader::open(path);
                                    return reader ? screenshotIds(reader->database()) : QList<QUuid>();
                                }),
              this, [this, run](const QList<QUuid>& ids) {
                  run->ids = ids;
                  continueBackfill(run);
              });
    return future; // the run object finishes the future as it goes (or when dropped)
}

QList<QUuid> ScreenshotAnnotationEnrichment::screenshotIds(Database& db)
{
    QList<QUuid> ids;
    // The fixed order makes the batches follow the table from its oldest rowid on.
    Statement st = db.prepare("SELECT id FROM prompt_item WHERE capture_type_raw = ? ORDER BY rowid");
    st.bind(1, rawValue(PromptCaptureType::screenshot));
    while (st.step() == Statement::Step::Row)
        ids.append(st.uuid(0));
    return ids;
}

// Gets everything it needs as arguments, since the worker calls it without the enrichment object.
// For each id it generates an absent annotation, rebuilds an outdated one or just reads a current
// one, and reports what it wrote separately from what still lacks languages.
ScreenshotAnnotationEnrichment::Visited ScreenshotAnnotationEnrichment::visitScreenshots(
    ModelContext& context, const ScreenshotAnnotationService& annotations, const QList<QUuid>& ids)
{
    Visited visited;
    for (const QUuid& id : ids) {
        // Read and written in one transaction: a change made meanwhile on
        // another connection is read, never overwritten.
        std::optional<ScreenshotAnnotation> annotation;
        bool rewritten = false;
        context.transaction([&] {
            std::optional<PromptItem> prompt = context.fetchPrompt(id);
            if (!prompt)
                return true; // deleted since the run started
            if (!prompt->annotationData) {
                annotation = annotations.generateAnnotation(*prompt);
                rewritten = true;
            } else {
                annotation = decoded(*prompt);
                if (!annotation)
                    return true; // undecodable data stays as it is
                if (needsRebuild(*annotation)) {
                    annotation = annotations.rebuild(*annotation, *prompt);
                    rewritten = true;
                }
            }
            if (!rewritten)
                return true;
            prompt->annotationData = annotation->toJson();
            // With the title and category changes it brought.
            if (!context.updatePrompt(*prompt)) {
                // After a failed write the id is neither reported as written nor offered for
                // translation, as the store does not hold this annotation.
                annotation.reset();
                rewritten = false;
                return false;
            }
            return true;
        });
        // The two lists are independent: a rebuilt annotation with all languages enters only the
        // first, a current one lacking a language only the second.
        if (rewritten)
            visited.written.append(id);
        if (annotation && !annotation->missingLanguages().isEmpty())
            visited.annotations.append({id, *annotation});
    }
    return visited;
}

void ScreenshotAnnotationEnrichment::visitNextBatch(const std::shared_ptr<BackfillRun>& run)
{
    // mid() stops at the end of the list, so the last batch may be shorter. Advancing by its real
    // size makes next end exactly at ids.size().
    const QList<QUuid> batch = run->ids.mid(run->next, backfillBatchSize);
    run->next += batch.size();
    if (run->path.isEmpty()) {
        takeVisited(run, visitScreenshots(*run->context, m_annotations, batch));
        return;
    }
    // The worker has its own copy of the service: it may outlive this object.
    auto annotations = std::make_shared<const ScreenshotAnnotationService>(m_annotations);
    thenLater(QtConcurrent::run(backgroundPool(),
                                [path = run->path, annotations, batch] {
                                    QString error;
                                    const std::unique_ptr<Database> db =
                                        AppModelContainer::openConnection(path, &error);
                                    // An empty result skips this batch only; next has already
                                    // moved on, so the run continues with the following ids.
                                    if (!db)
                                        return Visited();
                                    // Declared after the connection and so destroyed before it, as
                                    // the context refers to the database.
                                    ModelContext context(*db);
                                    return visitScreenshots(context, *annotations, batch);
                                }),
              this, [this, run](const Visited& visited) {
                  // The ids must be queued before takeVisited(), which goes on with the run and
                  // may reach its final announcement.
                  run->unannounced += visited.written;
                  announce(*run, false);
                  takeVisited(run, visited);
              });
}

void ScreenshotAnnotationEnrichment::announce(BackfillRun& run, bool last)
{
    // Ids that are not due yet stay in the list and go out with a later announcement.
    if (run.unannounced.isEmpty() || !run.pacer.due(last))
        return;
    // The list is emptied before the signal goes out, so no id is announced twice.
    emit promptsChanged(std::exchange(run.unannounced, {}));
}

void ScreenshotAnnotationEnrichment::takeVisited(const std::shared_ptr<BackfillRun>& run, const Visited& visited)
{
    for (const auto& [id, annotation] : visited.annotations) {
        const int translatable = translatableCount(annotation);
        // The budget is checked before adding, so the last annotation may overshoot it: at 9 of
        // 10, one with 4 languages is still taken and makes 13, and later ones are skipped. They
        // still lack their languages, so a later run can pick them up.
        if (translatable == 0 || run->budget >= translationBudget)
            continue;
        run->budget += translatable;
        run->toTranslate.append({id, annotation});
    }
    continueBackfill(run);
}

void ScreenshotAnnotationEnrichment::continueBackfill(const std::shared_ptr<BackfillRun>& run)
{
    // Queued translations come before the next batch, so the queue never holds annotations from
    // more than one batch.
    if (!run->toTranslate.isEmpty()) {
        const std::pair<QUuid, ScreenshotAnnotation> next = run->toTranslate.takeFirst();
        const QUuid id = next.first;
        const ScreenshotAnnotation annotation = next.second;
        // Only the id is held while the translation is awaited.
        thenLater(filled(annotation), this, [this, run, id, annotation](const ScreenshotAnnotation& result) {
            // The result is not checked: a prompt deleted or rewritten meanwhile is passed over
            // and the run goes on.
            applyTranslations(*run->context, id, annotation, result);
            continueBackfill(run);
        });
        return;
    }
    if (run->next < run->ids.size()) {
        visitNextBatch(run);
        return;
    }
    // The last call for this run, flagged as such to the pacer, comes before the future finishes,
    // so that waiting ids are not held back for a later batch.
    announce(*run, true);
    run->promise.finish();
}

} // namespace kestrum
