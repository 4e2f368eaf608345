#include "CaptureFixture.h"

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <semaphore>

using namespace kestrum;
using test::CaptureFixture;
using test::solidImage;

namespace {

// Holds every recognition until the test lets it go, and remembers how many
// ran at the same time.
class GatedTextRecognizer : public TextRecognizer {
public:
    explicit GatedTextRecognizer(QStringList lines)
        : m_lines(std::move(lines))
    { }

    QStringList recognizeLines(const QImage&, const QStringList&) const override
    {
        const int running = ++m_running;
        int most = m_mostAtOnce.load();
        while (running > most && !m_mostAtOnce.compare_exchange_weak(most, running)) { }
        ++m_started;
        m_gate.acquire();
        --m_running;
        ++m_finished;
        return m_lines;
    }

    void release(int count) const { m_gate.release(count); }
    int started() const { return m_started.load(); }
    int finished() const { return m_finished.load(); }
    int mostAtOnce() const { return m_mostAtOnce.load(); }

private:
    QStringList m_lines;
    mutable std::counting_semaphore<16> m_gate{0};
    mutable std::atomic<int> m_running{0};
    mutable std::atomic<int> m_mostAtOnce{0};
    mutable std::atomic<int> m_started{0};
    mutable std::atomic<int> m_finished{0};
};

const QStringList kReportLines{QStringLiteral("Quarterly report draft"),
                               QStringLiteral("Revenue grew in the northern region")};

// Lets the gated analysis go the moment its service starts being destroyed,
// so the service's own destructor is what has to wait for it.
class ReleasingService : public PromptCaptureService {
public:
    ReleasingService(Dependencies dependencies, const GatedTextRecognizer& gate)
        : PromptCaptureService(std::move(dependencies))
        , m_gate(gate)
    { }
    ~ReleasingService() override { m_gate.release(1); }

private:
    const GatedTextRecognizer& m_gate;
};

} // namespace

TEST(PromptCaptureLifetime, DestroyingTheServiceWaitsForTheScreenshotAnalysisItStarted)
{
    auto ocr = std::make_shared<GatedTextRecognizer>(kReportLines);
    // On the heap, so that a task outliving it touches freed memory (ASan).
    auto f = std::make_unique<CaptureFixture>(ocr);
    auto vision = std::make_shared<VisionImageAnalysisService>(ocr, f->classifier, f->persons);
    auto service = std::make_unique<ReleasingService>(
        PromptCaptureService::Dependencies{
            f->files, f->categorizer, f->engine, vision, f->annotations, nullptr, {}, {}, {}},
        *ocr);
    service->setModelContext(&f->context());

    int outcomes = 0;
    service->captureImage(solidImage(320, 200), CaptureFixture::source(), [&](CaptureOutcome) { ++outcomes; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ocr->started() == 1; }));

    service.reset();
    // The analysis and the work after it (category, title) ran to their end
    // inside the destructor, while the categorizer and the annotation service
    // it uses still existed.
    EXPECT_EQ(ocr->finished(), 1);
    // Nor is the picture's file, written while the text was read, left behind.
    EXPECT_TRUE(f->dataFiles().isEmpty());
    f.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(outcomes, 0); // a destroyed service reports nothing
}

TEST(PromptCaptureLifetime, TwoScreenshotAnalysesNeverRunAtOnce)
{
    auto ocr = std::make_shared<GatedTextRecognizer>(kReportLines);
    CaptureFixture f(ocr);
    QList<CaptureOutcome> outcomes;
    for (int i = 0; i < 2; ++i)
        f.service->captureImage(solidImage(320, 200), CaptureFixture::source(),
                                [&](CaptureOutcome o) { outcomes << o; });

    ASSERT_TRUE(QTest::qWaitFor([&] { return ocr->started() >= 1; }));
    // One at a time: the second analysis may start only after the first is let go.
    EXPECT_EQ(ocr->started(), 1);
    ocr->release(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ocr->started() == 2; }));
    ocr->release(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }));

    EXPECT_EQ(ocr->mostAtOnce(), 1);
    EXPECT_EQ(outcomes, QList<CaptureOutcome>(2, CaptureOutcome::saved(PromptCaptureType::screenshot)));
    EXPECT_EQ(f.prompts().size(), 2);
}
