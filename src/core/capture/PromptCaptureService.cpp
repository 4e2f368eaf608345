#include "PromptCaptureService.h"

#include "ScreenshotAnnotationEnrichment.h"
#include "ScreenshotAnnotationService.h"
#include "ScreenshotContentAnalyzer.h"
#include "VisionImageAnalysisService.h"
#include "core/async/ThenLater.h"
#include "core/captureindex/CaptureLibraryIndex.h"
#include "core/language/Graphemes.h"
#include "core/language/NLPService.h"
#include "core/language/VectorCategorizationService.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/tags/SmartTagEngine.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

namespace {

// Short recognised texts say less than a confident look at the picture.
constexpr qsizetype kVisualCategoryMaxLength = 79;
constexpr double kVisualCategoryMinConfidence = 0.55;

bool hasSides(const QImage& image)
{
    return !image.isNull() && image.width() > 0 && image.height() > 0;
}

} // namespace

// The plain values a capture carries into persist().
struct PromptCaptureService::Request {
    QUuid id;
    std::optional<QString> rawText;
    QString title;
    QString category;
    QStringList keywords;
    QList<TagEntity> tagEntities;
    std::optional<QImage> image;
    QString sourceApp;
    std::optional<QString> sourceBundleIdentifier;
    PromptCaptureType captureType = PromptCaptureType::text;
    std::optional<QString> ocrText;
    std::optional<QByteArray> annotationData;
    std::optional<TagLibraryContext> library;
    // A screenshot's picture file, written while its text was read.
    std::optional<QFuture<std::optional<QString>>> imageWrite;
};

// A capture on its way into the store.
struct PromptCaptureService::ToStore {
    Request request;
    Completion completion;
};

PromptCaptureService::PromptCaptureService(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_files(dependencies.files)
    , m_categorizer(dependencies.categorizer)
    , m_tags(dependencies.tags)
    , m_vision(std::move(dependencies.vision))
    , m_annotations(dependencies.annotations)
    , m_enrichment(dependencies.enrichment)
    , m_selectRegion(std::move(dependencies.selectRegion))
    , m_makeId(std::move(dependencies.makeId))
    , m_heapTrim(std::chrono::seconds(40),
                 dependencies.idleTrim ? std::move(dependencies.idleTrim) : std::function<void()>(&HeapTrim::trim))
{
    m_processingQueue.setObjectName(QStringLiteral("com.kestrum.processing"));
    m_processingQueue.setMaxThreadCount(1);
    m_fileWriter.setObjectName(QStringLiteral("kestrum.capture.files"));
    m_fileWriter.setMaxThreadCount(1);
}

PromptCaptureService::~PromptCaptureService()
{
    // First: a text capture on the serial queue may be waiting for the index.
    m_index.reset();
    m_processingQueue.waitForDone();
    m_fileWriter.waitForDone();
    // Written files whose prompt will never be stored.
    if (m_current && m_writing)
        discardFiles(m_current->request.id);
    for (const QUuid& id : std::as_const(m_earlyImages))
        discardFiles(id);
}

void PromptCaptureService::setModelContext(ModelContext* context)
{
    if (context == m_context)
        return;
    m_index.reset();
    // A capture that waited for the old index is not stored.
    if (m_current && !m_writing) {
        finishCurrent(CaptureOutcome::failed());
        QMetaObject::invokeMethod(this, &PromptCaptureService::storeNext, Qt::QueuedConnection);
    }
    m_context = context;
    if (context) {
        m_index = std::make_unique<CaptureLibraryIndex>(*context, m_files);
        // A new store comes with launch reads of the whole library (the
        // index's own, clean-ups, migrations): their freed heap goes too.
        m_heapTrim.noteWork();
    }
}

void PromptCaptureService::prepareLibraryIndex()
{
    if (m_index)
        m_index->prepare();
}

QUuid PromptCaptureService::newId() const
{
    return m_makeId ? m_makeId() : QUuid::createUuid();
}

void PromptCaptureService::finishLater(const Completion& completion, CaptureOutcome outcome)
{
    QMetaObject::invokeMethod(this, [completion, outcome] { completion(outcome); }, Qt::QueuedConnection);
}

QString PromptCaptureService::screenshotCategory(const std::optional<QString>& categoryOverride,
                                                 const QString& ocrText,
                                                 const std::optional<QString>& visualCategory, double confidence,
                                                 const std::function<QString(const QString&)>& categorize)
{
    if (categoryOverride)
        return *categoryOverride;
    if (ocrText.isEmpty())
        return visualCategory.value_or(QStringLiteral("image_video"));
    if (visualCategory && confidence >= kVisualCategoryMinConfidence
        && Graphemes::count(ocrText) <= kVisualCategoryMaxLength)
        return *visualCategory;
    return categorize(ocrText);
}

void PromptCaptureService::captureText(const QString& text, const SourceApplicationSnapshot& source,
                                       Completion completion)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        finishLater(completion, CaptureOutcome::failed());
        return;
    }
    processPrompt(trimmed, std::nullopt, source.name, source.bundleIdentifier, std::move(completion));
}

void PromptCaptureService::captureWithScreenshot(const QString& text, const SourceApplicationSnapshot& source,
                                                 Completion completion)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !m_selectRegion) {
        finishLater(completion, CaptureOutcome::failed());
        return;
    }
    QPointer<PromptCaptureService> self(this);
    const QString sourceApp = source.name;
    const std::optional<QString> bundle = source.bundleIdentifier;
    m_selectRegion([self, trimmed, sourceApp, bundle, completion](std::optional<QImage> image) {
        if (!self)
            return;
        if (!image || !hasSides(*image)) {
            self->finishLater(completion, CaptureOutcome::failed());
            return;
        }
        self->processPrompt(trimmed, *image, sourceApp, bundle, completion);
    });
}

void PromptCaptureService::processPrompt(const QString& trimmed, const std::optional<QImage>& image,
                                         const QString& sourceApp, const std::optional<QString>& sourceBundleIdentifier,
                                         Completion completion)
{
    // The library's tag statistics as of this call, made off the main thread.
    const QFuture<TagLibraryContext> library = m_index ? m_index->libraryContext() : QFuture<TagLibraryContext>();
    const VectorCategorizationService* categorizer = &m_categorizer;
    const QUuid id = newId();

    // The destructor waits for the serial queue, so the raw pointer is safe there.
    QFuture<Request> analysed = QtConcurrent::run(&m_processingQueue, [=] {
        Request request;
        QFuture<TagLibraryContext> statistics = library;
        statistics.waitForFinished();
        if (statistics.resultCount() > 0)
            request.library = statistics.result();
        request.id = id;
        request.rawText = trimmed;
        request.category = categorizer->categorize(trimmed);
        request.title = NLPService::generateTitle(trimmed);
        request.image = image;
        request.sourceApp = sourceApp;
        request.sourceBundleIdentifier = sourceBundleIdentifier;
        request.captureType = image ? PromptCaptureType::textWithScreenshot : PromptCaptureType::text;
        return request;
    });
    thenLater(analysed, this, [this, completion](Request request) {
        const QPointer<PromptCaptureService> self(this);
        // Handed over, not copied: the tag thread frees the statistics (they
        // grow with the library) instead of the main thread.
        std::optional<TagLibraryContext> library = std::exchange(request.library, std::nullopt);
        m_tags.generateTags(*request.rawText, std::move(library),
                            [self, request, completion](const QStringList& keywords) mutable {
                                if (!self)
                                    return;
                                request.keywords = keywords;
                                self->finishTextPrompt(std::move(request), completion);
                            });
    });
}

void PromptCaptureService::finishTextPrompt(Request request, const Completion& completion)
{
    if (!request.image) {
        for (const QString& tag : std::as_const(request.keywords))
            request.tagEntities << m_tags.createTagEntity(tag);
        persist(std::move(request), completion);
        return;
    }
    // Only the recognised text of the region is kept; the text decides the rest.
    const QImage region = *request.image;
    thenLater(m_vision->analyzeAsync(region), this,
              [this, request, completion](std::optional<VisionImageAnalysis> analysis) mutable {
                  const QString ocr = analysis ? analysis->ocrText.trimmed() : QString();
                  if (!ocr.isEmpty())
                      request.ocrText = ocr;
                  for (const QString& tag : std::as_const(request.keywords))
                      request.tagEntities << m_tags.createTagEntity(tag);
                  persist(std::move(request), completion);
              });
}

// What the serial queue learns from a screenshot before its tags are made.
struct PromptCaptureService::ScreenshotWork {
    Request request;
    ScreenshotContentAnalysis content;
    QString ocr;
    std::optional<int> personCount;
};

void PromptCaptureService::captureImage(const QImage& image, const SourceApplicationSnapshot& source,
                                        Completion completion)
{
    // An image with a zero side is no image (it would break every scaling).
    if (!hasSides(image)) {
        finishLater(completion, CaptureOutcome::failed());
        return;
    }
    // The library's tag statistics as of this call, made off the main thread.
    const QFuture<TagLibraryContext> library = m_index ? m_index->libraryContext() : QFuture<TagLibraryContext>();
    const VectorCategorizationService* categorizer = &m_categorizer;
    const ScreenshotAnnotationService* annotations = &m_annotations;
    const SmartTagEngine* tags = &m_tags;
    std::shared_ptr<const VisionImageAnalysisService> vision = m_vision;
    const QString sourceApp = source.name;
    const std::optional<QString> bundle = source.bundleIdentifier;
    const QUuid id = newId();
    // The picture is stored whatever its text says, so its file is encoded
    // and written while the text is read; without a store nothing is kept.
    std::optional<QFuture<std::optional<QString>>> imageWrite;
    if (m_context) {
        FileStorageManager* files = &m_files;
        imageWrite = QtConcurrent::run(&m_fileWriter, [files, image, id] { return files->saveImage(image, id); });
        m_earlyImages.insert(id);
    }

    // The analysis runs on the serial queue itself: one screenshot at a time,
    // and the destructor's wait covers the raw pointers it uses.
    QFuture<ScreenshotWork> analysed = QtConcurrent::run(&m_processingQueue, [=] {
        ScreenshotWork work;
        // The text's tags load what its languages need while the rest is read.
        const std::optional<VisionImageAnalysis> analysis =
            vision->analyze(image, [tags](const QStringList& languages) { tags->prepare(languages); });
        work.ocr = analysis ? analysis->ocrText.trimmed() : QString();
        work.content = ScreenshotContentAnalyzer::analyze(work.ocr);
        work.personCount = analysis ? std::optional<int>(analysis->personCount) : std::nullopt;

        Request& request = work.request;
        request.id = id;
        request.image = image;
        request.sourceApp = sourceApp;
        request.sourceBundleIdentifier = bundle;
        request.captureType = PromptCaptureType::screenshot;
        request.imageWrite = imageWrite;
        if (!work.ocr.isEmpty())
            request.ocrText = work.ocr;
        request.category = screenshotCategory(
            work.content.categoryOverride, work.ocr, analysis ? analysis->visualCategory : std::nullopt,
            analysis ? analysis->categoryConfidence : 0.0,
            [categorizer](const QString& text) { return categorizer->categorize(text); });
        request.title = work.ocr.isEmpty()
                            ? QStringLiteral("Screenshot")
                            : annotations->resolveTitle(work.content.titleOverride, work.content.scene.kind, work.ocr)
                                  .value_or(NLPService::generateTitle(work.ocr));
        // Only tags need the statistics; without text they stay off the main thread.
        QFuture<TagLibraryContext> statistics = library;
        statistics.waitForFinished();
        if (statistics.resultCount() > 0 && !work.ocr.isEmpty())
            request.library = statistics.result();
        return work;
    });
    thenLater(analysed, this, [this, completion](ScreenshotWork work) {
        if (work.ocr.isEmpty()) {
            storeScreenshot(std::move(work), completion);
            return;
        }
        const QPointer<PromptCaptureService> self(this);
        const QString ocr = work.ocr;
        // Handed over, not copied: the tag thread frees the statistics (they
        // grow with the library) instead of the main thread.
        std::optional<TagLibraryContext> library = std::exchange(work.request.library, std::nullopt);
        m_tags.generateTags(ocr, std::move(library), [self, work, completion](const QStringList& keywords) mutable {
            if (!self)
                return;
            work.request.keywords = keywords;
            self->storeScreenshot(std::move(work), completion);
        });
    });
}

void PromptCaptureService::storeScreenshot(ScreenshotWork work, const Completion& completion)
{
    Request& request = work.request;
    const ScreenshotAnnotation annotation =
        m_annotations.makeAnnotation(request.title, request.category, request.keywords, request.sourceApp,
                                     QDateTime::currentDateTimeUtc(), work.ocr, work.content.scene, work.personCount);
    request.annotationData = annotation.toJson();
    persist(std::move(request), completion);
}

std::optional<QUuid> PromptCaptureService::findDuplicate(const QString& text)
{
    return m_index ? m_index->findDuplicate(text) : std::nullopt;
}

void PromptCaptureService::persist(Request request, const Completion& completion)
{
    m_toStore.append(std::make_shared<ToStore>(ToStore{std::move(request), completion}));
    if (!m_current)
        storeNext();
}

void PromptCaptureService::finishCurrent(CaptureOutcome outcome)
{
    const std::shared_ptr<ToStore> current = std::exchange(m_current, nullptr);
    if (current)
        finishLater(current->completion, outcome);
    m_heapTrim.noteWork();
}

void PromptCaptureService::storeNext()
{
    if (m_current || m_toStore.isEmpty())
        return;
    m_current = m_toStore.takeFirst();
    if (!m_context) {
        // The store went away after the picture's file was started.
        if (std::optional<QFuture<std::optional<QString>>> imageWrite = m_current->request.imageWrite) {
            imageWrite->waitForFinished();
            discardFiles(m_current->request.id);
            m_earlyImages.remove(m_current->request.id);
        }
        finishCurrent(CaptureOutcome::failed());
        storeNext();
        return;
    }
    if (!m_index || m_current->request.captureType != PromptCaptureType::text) {
        writeFiles();
        return;
    }
    // The duplicate test needs the index to hold every earlier write; the
    // capture before this one is already stored.
    m_index->whenCurrent([this, current = m_current] {
        if (current != m_current)
            return;
        if (current->request.rawText && findDuplicate(*current->request.rawText)) {
            finishCurrent(CaptureOutcome::duplicate());
            storeNext();
            return;
        }
        writeFiles();
    });
}

void PromptCaptureService::writeFiles()
{
    struct Written {
        bool ok = true;
        std::optional<QString> textPath;
        std::optional<QString> imagePath;
    };
    // Nobody knows the new prompt's paths yet, so its files can be written
    // off the main thread; syncing them to disk takes a while on a busy disk.
    m_writing = true;
    FileStorageManager* files = &m_files;
    const QUuid id = m_current->request.id;
    const std::optional<QString> text = m_current->request.rawText;
    const std::optional<QImage> image = m_current->request.image;
    const std::optional<QFuture<std::optional<QString>>> imageWrite = m_current->request.imageWrite;
    thenLater(QtConcurrent::run(&m_fileWriter, [files, id, text, image, imageWrite] {
        Written written;
        if (text) {
            written.textPath = files->saveText(*text, id);
            written.ok = written.textPath.has_value();
        }
        if (written.ok && imageWrite) {
            // Queued on this thread before this task: it has ended.
            written.imagePath = imageWrite->result();
            written.ok = written.imagePath.has_value();
        } else if (written.ok && image) {
            written.imagePath = files->saveImage(*image, id);
            written.ok = written.imagePath.has_value();
        }
        return written;
    }), this, [this](const Written& written) {
        m_writing = false;
        const Request& request = m_current->request;
        const CaptureOutcome outcome =
            written.ok ? insert(request, written.textPath, written.imagePath) : CaptureOutcome::failed();
        if (outcome.kind == CaptureOutcome::Kind::failed)
            discardFiles(request.id);
        m_earlyImages.remove(request.id);
        finishCurrent(outcome);
        storeNext();
    });
}

void PromptCaptureService::discardFiles(const QUuid& id)
{
    // A new prompt has no versions: its two files are all there is.
    for (const QString& path : {m_files.textFilePath(id), m_files.imageFilePath(id)}) {
        if (QFileInfo(path).isFile())
            QFile::remove(path);
    }
    m_files.removeCachedText(m_files.textFilePath(id));
    m_files.removeCachedImage(m_files.imageFilePath(id));
}

CaptureOutcome PromptCaptureService::insert(const Request& request, const std::optional<QString>& textPath,
                                            const std::optional<QString>& imagePath)
{
    if (!m_context)
        return CaptureOutcome::failed();
    const PromptItem item(request.id, request.title, request.category, request.sourceApp,
                          request.sourceBundleIdentifier, request.captureType, request.keywords, request.tagEntities,
                          1, 0, false, false, QDateTime::currentDateTimeUtc(), textPath, imagePath, request.ocrText,
                          request.annotationData, {}, 1);
    // The prompt and its tag records are written in one transaction: a
    // failure leaves neither behind.
    const auto work = [this, &item] { return m_context->insertPrompt(item); };
    if (!(m_storeWrite ? m_storeWrite(request.id, work) : work()))
        return CaptureOutcome::failed();

    if (request.annotationData && m_enrichment)
        m_enrichment->enrichAnnotation(request.id, *m_context);
    return CaptureOutcome::saved(request.captureType);
}

} // namespace kestrum
