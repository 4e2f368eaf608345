#pragma once

#include "CaptureOutcome.h"
#include "IdleHeapTrim.h"
#include "core/store/PromptCaptureType.h"
#include "core/store/PromptItem.h"
#include "core/store/TagEntity.h"
#include "core/tags/TagLibraryContext.h"
#include "core/workspace/SourceApplicationSnapshot.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QUuid>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace kestrum {

class CaptureLibraryIndex;
class FileStorageManager;
class ModelContext;
class ScreenshotAnnotationEnrichment;
class ScreenshotAnnotationService;
class SmartTagEngine;
class VectorCategorizationService;
class VisionImageAnalysisService;

// Turns a captured text, a text with a screen region, or a screenshot into a
// stored prompt and reports one outcome. Entry points are called on the main
// thread and return at once; the completion runs later, on the main thread.
//
// Text analysis (identifier, category, title) and screenshot analysis run on
// the serial worker "com.kestrum.processing", tags on the tag engine's
// threads, the region of a text capture on the shared pool; they receive
// plain values only. The destructor waits for the serial worker. Records are made and
// stored on the main thread: the tag records and the prompt go in one
// transaction, and on any failure nothing stays behind (no row, no tag row,
// no file) and the outcome is `failed`. The prompt's files are written (and
// synced to disk) on a worker of their own just before; captures are stored
// one after the other, in the order they reached that step.
class PromptCaptureService : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(CaptureOutcome)>;
    // Opens the region selection; the callback receives the chosen image, or
    // nothing when the user cancelled, on the main thread.
    using RegionSelector = std::function<void(std::function<void(std::optional<QImage>)>)>;

    // Everything must outlive the service; `enrichment` may be null (no
    // translation of new annotations), `selectRegion` empty (text-with-region
    // captures then fail). `makeId` gives the identifiers of new prompts;
    // empty means random ones.
    struct Dependencies {
        FileStorageManager& files;
        const VectorCategorizationService& categorizer;
        const SmartTagEngine& tags;
        std::shared_ptr<const VisionImageAnalysisService> vision;
        const ScreenshotAnnotationService& annotations;
        ScreenshotAnnotationEnrichment* enrichment = nullptr;
        RegionSelector selectRegion;
        std::function<QUuid()> makeId;
        // Runs on a pool thread once captures have been quiet a while;
        // empty: the heap trim alone.
        std::function<void()> idleTrim;
    };

    explicit PromptCaptureService(Dependencies dependencies, QObject* parent = nullptr);
    ~PromptCaptureService() override;

    // Set once at launch by the shell; captures without one end `failed`.
    // Captures then follow the library through a CaptureLibraryIndex.
    void setModelContext(ModelContext* context);
    ModelContext* modelContext() const { return m_context; }
    // Runs the write that stores a new prompt (`work`, on the model
    // context): lets whoever shows the library's rows take that one prompt
    // in place instead of reading the whole store again. Empty: `work` alone.
    using StoreWrite = std::function<bool(const QUuid& id, const std::function<bool()>& work)>;
    void setStoreWrite(StoreWrite write) { m_storeWrite = std::move(write); }
    // Reads what the captures need to know of the library in the background
    // now (after the launch's own work), so the first capture does not wait.
    void prepareLibraryIndex();

    // A selected or copied text.
    void captureText(const QString& text, const SourceApplicationSnapshot& source, Completion completion);
    // A text together with a screen region the user is asked to choose now.
    // Category, title and tags come from the text; the region's recognised
    // text is stored beside it.
    void captureWithScreenshot(const QString& text, const SourceApplicationSnapshot& source, Completion completion);
    // A screenshot alone: its recognised text and scene decide category,
    // title and tags, and it gets an annotation.
    void captureImage(const QImage& image, const SourceApplicationSnapshot& source, Completion completion);

    // The category a screenshot gets, first rule that applies: the scene's
    // override; for no text the visual category, else "image_video"; for a
    // short text a confident visual category; else the text's category.
    static QString screenshotCategory(const std::optional<QString>& categoryOverride, const QString& ocrText,
                                      const std::optional<QString>& visualCategory, double confidence,
                                      const std::function<QString(const QString&)>& categorize);

private:
    struct Request;
    struct ScreenshotWork;

    void processPrompt(const QString& trimmed, const std::optional<QImage>& image, const QString& sourceApp,
                       const std::optional<QString>& sourceBundleIdentifier, Completion completion);
    void finishTextPrompt(Request request, const Completion& completion);
    void storeScreenshot(ScreenshotWork work, const Completion& completion);
    void persist(Request request, const Completion& completion);
    void storeNext();
    void writeFiles();
    void finishCurrent(CaptureOutcome outcome);
    void discardFiles(const QUuid& id);
    CaptureOutcome insert(const Request& request, const std::optional<QString>& textPath,
                          const std::optional<QString>& imagePath);
    std::optional<QUuid> findDuplicate(const QString& text);
    QUuid newId() const;
    void finishLater(const Completion& completion, CaptureOutcome outcome);

    FileStorageManager& m_files;
    const VectorCategorizationService& m_categorizer;
    const SmartTagEngine& m_tags;
    std::shared_ptr<const VisionImageAnalysisService> m_vision;
    const ScreenshotAnnotationService& m_annotations;
    ScreenshotAnnotationEnrichment* m_enrichment;
    RegionSelector m_selectRegion;
    std::function<QUuid()> m_makeId;
    ModelContext* m_context = nullptr;
    StoreWrite m_storeWrite;
    QThreadPool m_processingQueue;
    QThreadPool m_fileWriter;
    std::unique_ptr<CaptureLibraryIndex> m_index;
    // Captures waiting to be stored, and the one being stored.
    struct ToStore;
    QList<std::shared_ptr<ToStore>> m_toStore;
    std::shared_ptr<ToStore> m_current;
    // Its files are being written; they are removed when the service goes
    // away before it is stored.
    bool m_writing = false;
    // Screenshots whose picture file was written before they were stored;
    // removed when the service goes away first.
    QSet<QUuid> m_earlyImages;
    // After the analysers' idle release (half a minute), before a user who
    // waits a minute looks again.
    IdleHeapTrim m_heapTrim;
};

} // namespace kestrum
