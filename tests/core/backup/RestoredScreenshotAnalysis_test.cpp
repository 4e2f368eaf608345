/*
 * Proves that reading the pictures again after a restore brings back the recognised text and
 * screenshot descriptions which the archive alone does not return. Prompts are stored together
 * with a picture file and the analysis a capture would have made, and the whole store is flattened
 * to one string so that two states can be compared. The first test goes through backup, prepare
 * and apply, then lets the analysis run over a second connection and expects the old string back.
 * The second changes the rows through the main context while the analysis is in the middle of
 * reading a picture.
 */
#include "BackupFixture.h"

#include "core/backup/BackupWriter.h"
#include "core/backup/RestoredScreenshotAnalysis.h"
#include "core/capture/ScreenshotAnnotationService.h"
#include "core/capture/ScreenshotContentAnalyzer.h"
#include "core/store/Database.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// A picture whose size stands for what is written on it.
QByteArray picture(int width)
{
    // JPEG compression alters pixels but keeps the dimensions, so the width survives the trip
    // through the file and can serve as the key into textByWidth.
    QImage image(width, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary, so it is destroyed at the end of this statement and painting has
    // ended before the image is saved.
    QPainter(&image).drawText(4, 20, QString::number(width));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

class RestoredScreenshotAnalysisTest : public BackupFixture {
protected:
    // The vision backend of these tests: the text "read" from an image is
    // given by its width, as a capture read it.
    QMap<int, QString> textByWidth{{120, "Error: disk full\nRetry later"},
                                   {140, "Комментарии (3)\nОтличная статья"},
                                   {160, ""},
                                   {180, "Selected region text"}};
    // Counts the analyses asked for by captured() as well as by the code under test, so a test
    // that checks it must set it to zero first.
    int analysed = 0;
    std::optional<VisionImageAnalysis> analyze(const QImage& image)
    {
        ++analysed;
        VisionImageAnalysis a;
        // A width that is not in the map yields an empty string, the same as a picture with
        // nothing written on it.
        a.ocrText = textByWidth.value(image.width());
        // The picture without text still shows two people, so its description has a person count
        // to carry although its text is empty.
        a.personCount = image.width() == 160 ? 2 : 0;
        return a;
    }
    // The first callback stands in for language detection: U+041A is the Cyrillic capital that
    // begins the text of width 140, so that text is "ru" and the other three are "en". The second
    // splits the stored tag string at line breaks.
    ScreenshotAnnotationService annotations{
        [](const QString& text) { return text.contains(QChar(0x041a)) ? QString("ru") : QString("en"); },
        [](const PromptItem& p) { return p.tagsStorage.split('\n', Qt::SkipEmptyParts); }};

    // A prompt as the capture road stores it: the analysis of its image, and
    // for a screenshot the description made from it.
    PromptItem captured(int width, PromptCaptureType type, const QString& title, const QStringList& tagNames)
    {
        // The identifier has to exist before the files, because both the image path and the text
        // path are derived from it.
        const QUuid id = QUuid::createUuid();
        const QString imagePath = files->imageFilePath(id);
        writeAll(imagePath, picture(width));
        std::optional<QString> textPath;
        if (type == PromptCaptureType::textWithScreenshot)
            textPath = files->saveText("the selected text", id);
        QList<TagEntity> tagRecords;
        for (const QString& name : tagNames)
            tagRecords.append(tags.createTagEntity(name));
        // Each width gives its own time, such as 1710000120 for width 120. The times are whole
        // seconds, so the ISO date printed by fields() loses nothing.
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1710000000 + width, Qt::UTC);
        // The picture is encoded and decoded again here, so the stored text comes from the same
        // kind of image that a later run reads.
        const std::optional<VisionImageAnalysis> analysis = analyze(QImage::fromData(picture(width)));
        const QString ocr = analysis->ocrText.trimmed();
        // Stays empty for a text with a screenshot, which keeps its recognised text but has no
        // description.
        std::optional<QByteArray> annotation;
        if (type == PromptCaptureType::screenshot)
            annotation = annotations
                             .makeAnnotation(title, "code", tagNames, "Browser", created, ocr,
                                             ScreenshotContentAnalyzer::analyze(ocr).scene, analysis->personCount)
                             .toJson();
        // An empty recognised text is stored as no value at all. For width 160 this leaves ocrText
        // absent, which is why that prompt is picked up again by a second run.
        PromptItem p(id, title, "code", "Browser", std::nullopt, type, tagNames, tagRecords, 2, 4, false, false,
                     created, textPath, imagePath, ocr.isEmpty() ? std::nullopt : std::optional<QString>(ocr),
                     annotation, {}, 1);
        // An EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a prompt.
        EXPECT_TRUE(context().insertPrompt(p)) << context().lastError().toStdString();
        return p;
    }

    // Every field of every prompt, tag and version records by their values.
    QString fields()
    {
        QStringList out;
        for (const PromptItem& p : context().fetchAllPrompts().value_or(QList<PromptItem>())) {
            out << QStringList{p.id.toString(), p.title, p.category, p.sourceApp, p.sourceBundleIdentifier.value_or("-"),
                               p.captureTypeRaw, p.tagsStorage, QString::number(p.clickCount),
                               QString::number(p.rating), QString::number(p.isFavorite), QString::number(p.isArchived),
                               p.createdAt.toString(Qt::ISODate), p.textFilePath.value_or("-"),
                               p.imageFilePath.value_or("-"), p.ocrText.value_or("<none>"),
                               QString::fromUtf8(p.annotationData.value_or("<none>")),
                               QString::number(p.currentVersionNumber)}
                       .join(" | ");
            // Tags are printed in the order of the relation, so a restore that reordered them
            // would also make the strings differ.
            for (const TagEntity& t : p.tagsRelation)
                out << "  tag " + t.canonical + " " + t.colorHex;
        }
        return out.join('\n');
    }
};

// The four widths pick the cases: English text, Russian text, no text but two people, and a
// selected text with its screenshot. The fifth prompt has no picture and must pass through
// untouched.
TEST_F(RestoredScreenshotAnalysisTest, ARestoreRoundTripGivesBackTheRecognisedTextAndDescriptions)
{
    captured(120, PromptCaptureType::screenshot, "Disk full", {"error", "disk"});
    captured(140, PromptCaptureType::screenshot, "Комментарии", {"статья"});
    captured(160, PromptCaptureType::screenshot, "Screenshot", {}); // nothing to read, two people
    captured(180, PromptCaptureType::textWithScreenshot, "Selected", {"region"});
    Spec plain;
    plain.title = "plain text";
    addPrompt(plain);
    // Taken before the restore changes the store; it is the state that the later comparisons must
    // reach again.
    const QString before = fields();
    const QString archive = writeBackup();

    auto staged = BackupRestore::prepare(*zip, archive, dataFolder());
    // prepare() gives back one of several types. This check has to come before the std::get below,
    // which throws if another type is held.
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<StagedRestore>>(staged));
    QString error;
    ASSERT_TRUE(BackupRestore::apply(*std::get<std::shared_ptr<StagedRestore>>(staged), context(), *files,
                                     tagFactory(), &error))
        << error.toStdString();
    // The archive alone gives back less than was backed up.
    ASSERT_NE(fields(), before);

    // On a worker, over a connection of its own, as the application runs it.
    std::unique_ptr<Database> db = AppModelContainer::openConnection(container->path(), &error);
    ASSERT_TRUE(db);
    // captured() has already raised the counter to 4, so without this reset the next check would
    // see 8.
    analysed = 0;
    const RestoredScreenshotAnalysis::Services services{[this](const QImage& image) { return analyze(image); },
                                                        &annotations};
    const QList<QUuid> changed = RestoredScreenshotAnalysis::run(*db, *files, services);
    EXPECT_EQ(analysed, 4); // the text prompt has no picture to read
    // The screenshot without text counts as changed too: its text stays absent, but its
    // description comes back.
    EXPECT_EQ(changed.size(), 4);
    EXPECT_EQ(fields(), before);

    // Once they have their text, nothing is read again (a screenshot with no
    // text at all is read again: it may have some under another engine).
    analysed = 0;
    const QList<QUuid> again = RestoredScreenshotAnalysis::run(*db, *files, services);
    // The one picture read is that of width 160. Its result equals what is stored, so no
    // identifier is reported as changed.
    EXPECT_EQ(analysed, 1);
    EXPECT_TRUE(again.isEmpty());
    EXPECT_EQ(fields(), before);
}

// A result may be written only if the prompt is still as it was when its picture was taken up for
// reading. One prompt is edited and one deleted in that gap, and neither may be overwritten or
// brought back.
TEST_F(RestoredScreenshotAnalysisTest, APromptChangedOrGoneMeanwhileIsLeftAlone)
{
    const PromptItem edited = captured(120, PromptCaptureType::screenshot, "Disk full", {"error"});
    const PromptItem gone = captured(140, PromptCaptureType::screenshot, "Gone", {});
    // Removing both the text and the description puts the row into the state a restore leaves
    // behind, which makes the run pick it up.
    PromptItem cleared = edited;
    cleared.ocrText = std::nullopt;
    cleared.annotationData = std::nullopt;
    ASSERT_TRUE(context().updatePrompt(cleared));
    PromptItem goneCleared = gone;
    goneCleared.ocrText = std::nullopt;
    goneCleared.annotationData = std::nullopt;
    ASSERT_TRUE(context().updatePrompt(goneCleared));

    QString error;
    std::unique_ptr<Database> db = AppModelContainer::openConnection(container->path(), &error);
    ASSERT_TRUE(db);
    // While the worker reads a picture, the user gives one prompt its own
    // text and deletes the other.
    const RestoredScreenshotAnalysis::Services services{[&](const QImage& image) {
                                                            if (image.width() == 120) {
                                                                // Copied from the cleared prompt, so the user's
                                                                // version has text but still no description. The
                                                                // last checks rely on that.
                                                                PromptItem mine = cleared;
                                                                mine.ocrText = "typed by the user";
                                                                EXPECT_TRUE(context().updatePrompt(mine));
                                                                EXPECT_TRUE(context().deletePrompts({gone.id}));
                                                            }
                                                            // A full result is still returned, so the empty list
                                                            // below shows that the result was turned down and
                                                            // not that there was nothing to write.
                                                            return analyze(image);
                                                        },
                                                        &annotations};
    EXPECT_TRUE(RestoredScreenshotAnalysis::run(*db, *files, services).isEmpty());
    const std::optional<PromptItem> after = context().fetchPrompt(edited.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->ocrText.value_or(""), "typed by the user");
    // A description here would have been made from the text in the picture and would not belong to
    // the text the user typed.
    EXPECT_FALSE(after->annotationData);
    EXPECT_FALSE(context().fetchPrompt(gone.id));
}

} // namespace
