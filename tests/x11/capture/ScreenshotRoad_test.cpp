// The whole screenshot road on a real X server: another client shows known
// text, the user drags over it through XTest on the real overlay, the real
// text recognizer reads it and the prompt lands in a real store.
#include "ForeignWindowClient.h"
#include "OverlayPointer.h"
#include "core/capture/CaptureFixture.h"
#include "core/capture/ScreenshotAnnotation.h"
#include "core/capture/TesseractSupport.h"
#include "ui/capture/CaptureOverlayWindow.h"
#include "ui/capture/ScreenCaptureService.h"
#include "x11/support/X11TestKeyboard.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

const QPoint kTextAt(120, 140);
const QStringList kLines{QStringLiteral("Quarterly invoice for the garden project"),
                         QStringLiteral("Total amount due in December")};
// Points dragged over, inside the window of known text (600×180).
const QPoint kDragFrom(130, 150);
// The text window spans (120,140) to (720,320), so the drag leaves 10 points free at the left and
// top, 30 at the right and 20 at the bottom.
const QPoint kDragTo(690, 300);
// The distance between the drag points: 690 - 130 = 560 wide and 300 - 150 = 150 high. It has to
// change together with them.
const QSize kRegionPoints(560, 150);

// Joins a foreign client's window, the shared capture service and a store fixture. A test hands
// `capture` a way to start and a user action; afterwards the stored prompt is compared with the
// dragged region and the known words.
struct ScreenshotRoad : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(text.canGrabKeyboard()) << "the keyboard is held before the test";
        // Routes the fixture's region selection to the shared service, the same one that
        // waitForOverlay and drag watch; another instance's overlay would go unnoticed there.
        f.selectRegion = [](std::function<void(std::optional<QImage>)> done) {
            ScreenCaptureService::shared().startCapture(std::move(done));
        };
    }

    bool waitForOverlay()
    {
        ScreenCaptureService& service = ScreenCaptureService::shared();
        // An overlay that exists but does not yet hold the keyboard is not enough, since a tapped
        // Escape could then go elsewhere.
        return QTest::qWaitFor([&] { return service.overlayWindow() && service.overlayWindow()->holdsKeyboard(); },
                               5000);
    }

    // Starts a capture, lets `user` act on the overlay, waits for the one outcome.
    template<typename Start, typename User>
    std::optional<CaptureOutcome> capture(Start start, User user)
    {
        std::optional<CaptureOutcome> outcome;
        int calls = 0;
        start([&](CaptureOutcome o) {
            ++calls;
            outcome = o;
        });
        if (!waitForOverlay())
            return std::nullopt;
        user();
        // Up to three minutes, because text recognition runs between the drag and the outcome.
        if (!QTest::qWaitFor([&] { return calls > 0; }, 180000))
            return std::nullopt;
        QCoreApplication::sendPostedEvents(); // a second outcome would already be queued
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(text.canGrabKeyboard()) << "the keyboard is free again";
        return outcome;
    }

    void drag(QPoint from, QPoint to) { text.drag(from, to, overlaySelectionReaches(ScreenCaptureService::shared())); }
    void dragOverTheText() { drag(kDragFrom, kDragTo); }

    // The one prompt stored, with the region's image and the known words.
    std::optional<PromptItem> onlyPromptOfTheRegion()
    {
        const QList<PromptItem> prompts = f.prompts();
        EXPECT_EQ(prompts.size(), 1);
        // The expectation above only records a failure; this return keeps first() from running on
        // an empty list.
        if (prompts.size() != 1)
            return std::nullopt;
        expectStoredRegion(prompts.first());
        expectKnownWords(prompts.first().ocrText);
        return prompts.first();
    }

    // The stored image is the region at device pixels, as a JPEG.
    void expectStoredRegion(const PromptItem& p)
    {
        ASSERT_TRUE(p.imageFilePath.has_value());
        QImageReader reader(*p.imageFilePath);
        EXPECT_EQ(reader.format(), "jpeg");
        const qreal dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
        // At a ratio of 1 the region is 560 pixels wide and passes; at 1.5 it would be 840, the
        // store would shrink it and the size below would not match.
        ASSERT_LE(kRegionPoints.width() * dpr, 800) << "the store shrinks images beyond 800 pixels";
        EXPECT_EQ(reader.size(), QSize(qRound(kRegionPoints.width() * dpr), qRound(kRegionPoints.height() * dpr)));
    }

    static void expectKnownWords(const std::optional<QString>& ocr)
    {
        // Three words stand for both lines, so a misread letter elsewhere does not fail the test.
        ASSERT_TRUE(ocr.has_value());
        for (const char* word : {"invoice", "garden", "December"})
            EXPECT_TRUE(ocr->contains(QLatin1String(word))) << word << " in " << ocr->toStdString();
    }

    // Declared before f, so the window is on screen before the store fixture is built and goes
    // after it.
    ForeignWindowClient text{kTextAt, renderedWindow(QSize(600, 180), kLines)};
    CaptureFixture f{tesseract()};
};

} // namespace

TEST_F(ScreenshotRoad, TextWithADraggedRegionIsStoredWithTheRegionAndItsText)
{
    const std::optional<CaptureOutcome> outcome = capture(
        [&](auto done) {
            // The blanks around the note must be trimmed: the stored text is compared without
            // them.
            f.service->captureWithScreenshot(QStringLiteral("  Notes on the garden invoice "), f.source(), done);
        },
        [&] { dragOverTheText(); });
    ASSERT_EQ(outcome, CaptureOutcome::saved(PromptCaptureType::textWithScreenshot));

    const std::optional<PromptItem> stored = onlyPromptOfTheRegion();
    ASSERT_TRUE(stored.has_value());
    const PromptItem& p = *stored;
    ASSERT_TRUE(p.textFilePath.has_value());
    EXPECT_EQ(f.files.loadText(*p.textFilePath), QString("Notes on the garden invoice"));
    EXPECT_FALSE(p.annotationData.has_value());
}

// The shell's screen-capture road: the region, then the screenshot alone.
TEST_F(ScreenshotRoad, ADraggedScreenshotIsStoredWithItsTextAndAnnotation)
{
    const std::optional<CaptureOutcome> outcome = capture(
        [&](PromptCaptureService::Completion done) {
            // `done` is captured by value, as this callback runs after the enclosing lambda and
            // its parameter are gone.
            ScreenCaptureService::shared().startCapture([&, done](std::optional<QImage> image) {
                if (!image) {
                    ADD_FAILURE() << "the drag gave no image";
                    // Reporting a failure ends the wait in `capture` at once instead of after
                    // three minutes.
                    done(CaptureOutcome::failed());
                    return;
                }
                f.service->captureImage(*image, f.source(), done);
            });
        },
        [&] { dragOverTheText(); });
    ASSERT_EQ(outcome, CaptureOutcome::saved(PromptCaptureType::screenshot));

    const std::optional<PromptItem> stored = onlyPromptOfTheRegion();
    ASSERT_TRUE(stored.has_value());
    const PromptItem& p = *stored;
    EXPECT_NE(p.title, "Screenshot");

    ASSERT_TRUE(p.annotationData.has_value());
    const std::optional<ScreenshotAnnotation> a = ScreenshotAnnotation::fromJson(*p.annotationData);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->ocrText, p.ocrText);
    EXPECT_EQ(a->titles.value(a->sourceLanguage), p.title);
    EXPECT_LE(qAbs(a->createdAt.secsTo(p.createdAt)), 1);
    // Parsing the annotation and writing it again must give the stored data unchanged.
    EXPECT_EQ(a->toJson(), *p.annotationData);
}

TEST_F(ScreenshotRoad, EscapeOrATinyDragStoresNothing)
{
    const auto start = [&](auto done) {
        f.service->captureWithScreenshot(QStringLiteral("Notes on the garden invoice"), f.source(), done);
    };
    X11TestKeyboard keyboard;
    EXPECT_EQ(capture(start, [&] { keyboard.tap(XK_Escape); }), CaptureOutcome::failed());
    // Ten points on one side is not a region.
    EXPECT_EQ(capture(start, [&] { drag(kDragFrom, kDragFrom + QPoint(300, 10)); }), CaptureOutcome::failed());
    // 10 by 10 is too small on both sides, where the drag before it, 300 by 10, fails on its
    // height alone.
    EXPECT_EQ(capture(start, [&] { drag(kDragFrom, kDragFrom + QPoint(10, 10)); }), CaptureOutcome::failed());

    // Looked at once after the three attempts, which share one store, so a leftover of an earlier
    // one would still show.
    EXPECT_TRUE(f.prompts().isEmpty());
    EXPECT_EQ(f.tagRows(), 0);
    EXPECT_TRUE(f.dataFiles().isEmpty());
    EXPECT_EQ(f.selections, 3);
}
