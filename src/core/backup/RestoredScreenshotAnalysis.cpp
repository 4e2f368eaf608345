/*
 * Fills in recognised text and descriptions from stored images. pending picks the ids with one
 * narrow query; run then takes each id through loading the record, decoding its picture and
 * calling the analysis, all before the write transaction opens, so a slow analysis does not hold
 * it. Inside the transaction the record is fetched again and only what it still lacks is set. A
 * prompt that fails a step is skipped and the loop goes on, so one unreadable image does not stop
 * the rest.
 */
#include "RestoredScreenshotAnalysis.h"

#include "core/capture/ScreenshotAnnotationService.h"
#include "core/capture/ScreenshotContentAnalyzer.h"
#include "core/store/Database.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/PrivateFiles.h"
#include "core/store/PromptCaptureType.h"

#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRestoredAnalysis, "kestrum.backup.analysis")

namespace kestrum {
namespace {

// A capture stores pictures of at most 800 on a side; a restored file that
// claims far more is not read whole into memory.
constexpr int kMaxImageMegabytes = 256;

std::optional<QImage> readImage(FileStorageManager& files, const QString& path)
{
    // The path comes from a stored record, so nothing is read unless the file manager gives a
    // confined form of it.
    const std::optional<QString> confined = files.confinedPath(path);
    if (!confined)
        return std::nullopt;
    std::optional<QByteArray> bytes = PrivateFiles::readRegularFile(*confined);
    if (!bytes)
        return std::nullopt;
    // The buffer works on `bytes` itself, not on a copy, so `bytes` has to outlive the reader.
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit counts decoded pixels, not the size of the file: at 4 bytes a pixel, 256 MB admits
    // about 8192 by 8192. Anything larger comes back from read() as a null image.
    reader.setAllocationLimit(kMaxImageMegabytes);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

bool isScreenshotType(const QString& raw)
{
    return raw == rawValue(PromptCaptureType::screenshot) || raw == rawValue(PromptCaptureType::textWithScreenshot);
}

} // namespace

std::optional<QList<QUuid>> RestoredScreenshotAnalysis::pending(Database& db)
{
    // Narrow: ids and a type, never whole records.
    Statement st = db.prepare("SELECT id, capture_type_raw FROM prompt_item "
                              "WHERE image_file_path IS NOT NULL AND (ocr_text IS NULL OR ocr_text = '') "
                              "ORDER BY rowid");
    QList<QUuid> ids;
    Statement::Step step = st.step();
    for (; step == Statement::Step::Row; step = st.step()) {
        if (isScreenshotType(st.text(1)))
            ids.append(st.uuid(0));
    }
    // The loop also ends when a step fails; the ids gathered so far are then dropped, so a partial
    // list is not taken for the whole.
    if (step != Statement::Step::Done)
        return std::nullopt;
    return ids;
}

QList<QUuid> RestoredScreenshotAnalysis::run(Database& db, FileStorageManager& files, const Services& services,
                                             const std::function<bool()>& cancelled)
{
    QList<QUuid> changed;
    const std::optional<QList<QUuid>> ids = pending(db);
    if (!ids || !services.analyze)
        return changed;
    ModelContext context(db);
    for (const QUuid& id : *ids) {
        if (cancelled && cancelled())
            break;
        std::optional<PromptItem> prompt = context.fetchPrompt(id);
        if (!prompt || !prompt->imageFilePath)
            continue;
        const std::optional<QImage> image = readImage(files, *prompt->imageFilePath);
        if (!image)
            continue;
        const std::optional<VisionImageAnalysis> analysis = services.analyze(*image);
        // Empty when the analysis failed or found no text. The stored text is then left alone, but
        // a plain screenshot can still get a description from its title, tags and other fields.
        const QString ocr = analysis ? analysis->ocrText.trimmed() : QString();
        const bool screenshot = prompt->captureTypeRaw == rawValue(PromptCaptureType::screenshot);

        // The record as it is now: written only if it still lacks the text.
        const bool written = context.transaction([&] {
            std::optional<PromptItem> now = context.fetchPrompt(id);
            // The analysis belongs to the image it was made from, so a prompt that now points at
            // another file is left alone too.
            if (!now || (now->ocrText && !now->ocrText->isEmpty()) || now->imageFilePath != prompt->imageFilePath)
                return false;
            bool any = false;
            if (!ocr.isEmpty()) {
                now->ocrText = ocr;
                any = true;
            }
            if (screenshot && !now->annotationData && services.annotations) {
                const QStringList keywords = now->tagsStorage.split(u'\n', Qt::SkipEmptyParts);
                // Without an analysis the person count is passed as absent, not as zero.
                const ScreenshotAnnotation annotation = services.annotations->makeAnnotation(
                    now->title, now->category, keywords, now->sourceApp, now->createdAt, ocr,
                    ScreenshotContentAnalyzer::analyze(ocr).scene,
                    analysis ? std::optional<int>(analysis->personCount) : std::nullopt);
                now->annotationData = annotation.toJson();
                any = true;
            }
            return any && context.updatePrompt(*now);
        });
        if (written)
            changed.append(id);
    }
    qCInfo(lcRestoredAnalysis) << "restored screenshots read again:" << changed.size() << "of" << ids->size();
    return changed;
}

} // namespace kestrum
