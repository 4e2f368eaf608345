// The screenshot road with the real text recognizer on a rendered image.
#include "CaptureFixture.h"

#include "TesseractSupport.h"
#include "core/capture/ScreenshotAnnotation.h"

#include <QImageReader>
#include <gtest/gtest.h>

using namespace kestrum;
using test::CaptureFixture;
using test::renderedWindow;
using test::tesseract;

// Takes one rendered window through capture, then checks the saved image, the prompt fields and
// the annotation against each other.
TEST(ScreenshotCaptureTesseract, StoresImageRecognisedTextAndAnnotation)
{
    CaptureFixture f(tesseract());
    const QImage image = renderedWindow(QSize(1000, 400), {QStringLiteral("Quarterly invoice for the garden project"),
                                                           QStringLiteral("Total amount due in December")});
    ASSERT_EQ(f.captureImage(image), CaptureOutcome::saved(PromptCaptureType::screenshot));

    const QList<PromptItem> prompts = f.prompts();
    // Has to stop the test on failure, since first() on an empty list is undefined.
    ASSERT_EQ(prompts.size(), 1);
    const PromptItem& p = prompts.first();
    ASSERT_TRUE(p.imageFilePath.has_value());
    QImageReader reader(*p.imageFilePath);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(800, 320)); // the 1000 × 400 region, shrunk to 800 on a side

    ASSERT_TRUE(p.ocrText.has_value());
    // Samples words from both rendered lines; comparing the full text would fail on a single
    // misread letter.
    for (const char* word : {"invoice", "garden", "December"})
        EXPECT_TRUE(p.ocrText->contains(QLatin1String(word))) << word << " in " << p.ocrText->toStdString();
    EXPECT_FALSE(p.title.isEmpty());
    EXPECT_NE(p.title, "Screenshot");
    EXPECT_FALSE(p.tagsStorage.isEmpty());

    ASSERT_TRUE(p.annotationData.has_value());
    const std::optional<ScreenshotAnnotation> a = ScreenshotAnnotation::fromJson(*p.annotationData);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->ocrText, p.ocrText);
    // The prompt keeps its tags as one string with a line break between them, in the same order as
    // the annotation's keywords.
    EXPECT_EQ(a->keywords, p.tagsStorage.split('\n'));
    // value() gives an empty string for a missing language. The title was found non-empty above,
    // so equality also proves that the source language has an entry.
    EXPECT_EQ(a->titles.value(a->sourceLanguage), p.title);
    EXPECT_EQ(a->generation, 3);
    // The stored date is seconds since 2001 and reads back to the same second.
    EXPECT_LE(qAbs(a->createdAt.secsTo(p.createdAt)), 1);
    EXPECT_EQ(ScreenshotAnnotation::fromJson(a->toJson()), a);
    // The stored bytes are already in the form toJson() writes, so reading and saving again leaves
    // them unchanged.
    EXPECT_EQ(a->toJson(), *p.annotationData);
}
