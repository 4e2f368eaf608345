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
{
    m_processingQueue.setObjectName(QStringLiteral("com.kestrum.processing"));
    m_processingQueue.setMaxThreadCount(1);
}

PromptCaptureService::~PromptCaptureService()
{
    // First: a text capture on the serial queue may be waiting for the index.
    m_index.reset();
    m_processingQueue.waitForDone();
}

void PromptCaptureService::setModelContext(ModelContext* context)
{
    if (context == m_context)
        return;
    m_index.reset();
    m_context = context;
    if (context)
        m_index = std::make_unique<CaptureLibraryIndex>(*context, m_files);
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
        m_tags.generateTags(*request.rawText, request.library,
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
    std::shared_ptr<const VisionImageAnalysisService> vision = m_vision;
    const QString sourceApp = source.name;
    const std::optional<QString> bundle = source.bundleIdentifier;
    const QUuid id = newId();

    // The analysis runs on the serial queue itself: one screenshot at a time,
    // and the destructor's wait covers the raw pointers it uses.
    QFuture<ScreenshotWork> analysed = QtConcurrent::run(&m_processingQueue, [=] {
        ScreenshotWork work;
        const std::optional<VisionImageAnalysis> analysis = vision->analyze(image);
        work.ocr = analysis ? analysis->ocrText.trimmed() : QString();
        work.content = ScreenshotContentAnalyzer::analyze(work.ocr);
        work.personCount = analysis ? std::optional<int>(analysis->personCount) : std::nullopt;

        Request& request = work.request;
        request.id = id;
        request.image = image;
        request.sourceApp = sourceApp;
        request.sourceBundleIdentifier = bundle;
        request.captureType = PromptCaptureType::screenshot;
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
        QFuture<TagLibraryContext> statistics = library;
        statistics.waitForFinished();
        if (statistics.resultCount() > 0)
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
        const std::optional<TagLibraryContext> library = work.request.library;
        m_tags.generateTags(ocr, library, [self, work, completion](const QStringList& keywords) mutable {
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
    if (m_index && request.captureType == PromptCaptureType::text) {
        // The duplicate test needs the index to hold every earlier write.
        m_index->whenCurrent([this, request = std::move(request), completion]() mutable {
            finishLater(completion, store(std::move(request)));
        });
        return;
    }
    // A continuation runs inside the call that attached it when the work had
    // already finished; the outcome still comes after the capture call returns.
    finishLater(completion, store(std::move(request)));
}

CaptureOutcome PromptCaptureService::store(Request request)
{
    if (!m_context)
        return CaptureOutcome::failed();
    if (request.captureType == PromptCaptureType::text && request.rawText && findDuplicate(*request.rawText))
        return CaptureOutcome::duplicate();
    const auto fail = [&] {
        m_files.deleteFiles(request.id);
        return CaptureOutcome::failed();
    };

    std::optional<QString> textPath;
    if (request.rawText) {
        textPath = m_files.saveText(*request.rawText, request.id);
        if (!textPath)
            return fail();
    }
    std::optional<QString> imagePath;
    if (request.image) {
        imagePath = m_files.saveImage(*request.image, request.id);
        if (!imagePath)
            return fail();
    }

    const PromptItem item(request.id, request.title, request.category, request.sourceApp,
                          request.sourceBundleIdentifier, request.captureType, request.keywords, request.tagEntities,
                          1, 0, false, false, QDateTime::currentDateTimeUtc(), textPath, imagePath, request.ocrText,
                          request.annotationData, {}, 1);
    // The prompt and its tag records are written in one transaction: a
    // failure leaves neither behind.
    if (!m_context->insertPrompt(item))
        return fail();

    if (request.annotationData && m_enrichment)
        m_enrichment->enrichAnnotation(request.id, *m_context);
    return CaptureOutcome::saved(request.captureType);
}

} // namespace kestrum
