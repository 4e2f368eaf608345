/*
 * Builds the whole capture pipeline on a temporary folder: a real store, file storage, tagging and
 * annotation, with fakes for recognising text, language, images and people. A test sets the fakes
 * or the region, starts a capture through one of the capture helpers, and gets the outcome back
 * once the event loop has delivered it. The store, the tag rows and the data folder can then be
 * inspected. Two helpers make later database writes fail, either at the insert or at the commit,
 * so that the clean-up after a failed capture can be tested.
 */
#pragma once
// A capture service over a fresh store, a data folder and fake backends.

#include "core/capture/PromptCaptureService.h"
#include "core/capture/ScreenshotAnnotationService.h"
#include "core/capture/VisionImageAnalysisService.h"
#include "core/language/AILanguageSupportService.h"
#include "core/language/VectorCategorizationService.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "core/store/FileStorageManager.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TagDisplayNames.h"
#include "platform/TextRecognizer.h"
#include "platform/fake/FakeImageClassifier.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakePersonDetector.h"
#include "platform/fake/FakePosTagger.h"
#include "platform/fake/FakeSentenceEmbedder.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "support/CommitFailure.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::test {

// The order of the members matters. They are initialised from top to bottom, and the later ones
// use the earlier ones: files needs dir, categorizer needs languages, annotations needs engine.
// Destruction runs the other way, so the service goes before the container whose context it was
// given.
struct CaptureFixture {
    ScopedXdgDirs xdg;
    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> container;
    // The store is opened under another folder of dir, so dataFiles() shows what captures wrote
    // and not the database.
    FileStorageManager files{dir.filePath(QStringLiteral("Data"))};
    UserDefaults defaults{dir.filePath(QStringLiteral("Kestrum.conf"))};
    FakeSentenceEmbedder embedder;
    AILanguageSupportService languages{embedder, defaults};
    VectorCategorizationService categorizer{languages, embedder};
    // Shared with the engine below, so the constructor can still set up the fakes after the engine
    // has been built and the engine sees the change.
    std::shared_ptr<FakeLanguageRecognizer> recognizer = std::make_shared<FakeLanguageRecognizer>();
    std::shared_ptr<FakePosTagger> tagger = std::make_shared<FakePosTagger>();
    SmartTagEngine engine{{recognizer, tagger, nullptr}};
    ScreenshotAnnotationService annotations{[this](const QString& t) { return engine.detectLanguage(t); },
                                            [](const PromptItem& p) { return TagDisplayNames::tags(p); }};
    std::shared_ptr<const TextRecognizer> textRecognizer;
    std::shared_ptr<FakeImageClassifier> classifier;
    std::shared_ptr<FakePersonDetector> persons;
    std::unique_ptr<PromptCaptureService> service;

    // The region the fake selection hands over; nothing plays a cancel.
    std::optional<QImage> region;
    int selections = 0;
    // A real region selection in place of the fake one, when set.
    PromptCaptureService::RegionSelector selectRegion;
    // The identifier the next capture gets; null: a random one.
    QUuid nextId;

    explicit CaptureFixture(std::shared_ptr<const TextRecognizer> ocr = std::make_shared<FakeTextRecognizer>(),
                            QList<ImageClassification> labels = {}, int personCount = 0)
        : textRecognizer(std::move(ocr))
        , classifier(std::make_shared<FakeImageClassifier>(std::move(labels)))
        , persons(std::make_shared<FakePersonDetector>(personCount))
    {
        QString error;
        container = AppModelContainer::open(dir.filePath(QStringLiteral("Kestrum/store.sqlite")), &error);
        // Only an EXPECT is possible here, because ASSERT contains a return statement and does not
        // work in a constructor.
        EXPECT_TRUE(container) << error.toStdString();
        // With these three settings, text the fakes were not told about still gets a language,
        // English, and its unknown words count as nouns.
        recognizer->setFallback(QStringLiteral("en"));
        tagger->addLanguage(QStringLiteral("en"));
        tagger->setUnknownClass(LexicalClass::Noun);
        auto vision = std::make_shared<VisionImageAnalysisService>(textRecognizer, classifier, persons);
        service = std::make_unique<PromptCaptureService>(PromptCaptureService::Dependencies{
            files, categorizer, engine, vision, annotations, nullptr,
            [this](std::function<void(std::optional<QImage>)> done) {
                // Counted before the choice below, so a real selector set by a test is counted as
                // well as the fake one. The fake calls done at once, inside the request, which
                // makes the service responsible for delaying its outcome.
                ++selections;
                if (selectRegion)
                    selectRegion(std::move(done));
                else
                    done(region);
            },
            [this] { return nextId.isNull() ? QUuid::createUuid() : nextId; },
            {}});
        // Comes after the container was opened, since the context belongs to it.
        service->setModelContext(&context());
    }

    ModelContext& context() { return container->mainContext(); }

    // A failed fetch reads as an empty list here, so a check for "no prompts" does not by itself
    // prove that the fetch worked.
    QList<PromptItem> prompts() { return context().fetchAllPrompts().value_or(QList<PromptItem>()); }
    qsizetype tagRows() { return context().fetchAllTags().value_or(QList<TagEntity>()).size(); }
    QStringList dataFiles() const
    {
        // Folders are listed along with files, and sorting by name lets a test compare the list
        // directly.
        return QDir(files.baseDirectory()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Runs a capture and waits for its one outcome; the outcome must come
    // after the call returned.
    template<typename Start>
    std::optional<CaptureOutcome> run(Start start)
    {
        std::optional<CaptureOutcome> outcome;
        int calls = 0;
        bool returned = false;
        bool early = false;
        start([&](CaptureOutcome o) {
            // Stays true once set, so a later outcome in proper order cannot hide an early one.
            early = early || !returned;
            ++calls;
            outcome = o;
        });
        // Has to follow the call directly: an outcome that arrives before this line was delivered
        // from inside the call.
        returned = true;
        if (!QTest::qWaitFor([&] { return calls > 0; }, 180000))
            return std::nullopt;
        QCoreApplication::sendPostedEvents(); // a second outcome would already be queued
        EXPECT_FALSE(early) << "the outcome came inside the call";
        EXPECT_EQ(calls, 1);
        return outcome;
    }

    std::optional<CaptureOutcome> captureText(const QString& text)
    {
        return run([&](PromptCaptureService::Completion c) { service->captureText(text, source(), c); });
    }
    std::optional<CaptureOutcome> captureWithScreenshot(const QString& text)
    {
        return run([&](PromptCaptureService::Completion c) { service->captureWithScreenshot(text, source(), c); });
    }
    std::optional<CaptureOutcome> captureImage(const QImage& image)
    {
        return run([&](PromptCaptureService::Completion c) { service->captureImage(image, source(), c); });
    }

    // The same invented application for each capture, so tests can compare the stored source with
    // fixed values.
    static SourceApplicationSnapshot source()
    {
        SourceApplicationSnapshot s;
        s.processIdentifier = 42;
        s.name = QStringLiteral("Text Editor");
        s.bundleIdentifier = QStringLiteral("org.example.editor");
        return s;
    }

    // Makes every later write of `table` fail inside its transaction.
    void failInsertsInto(const char* table)
    {
        // A trigger is part of the database schema. It stays after this connection closes and also
        // fires for the connection the service uses.
        QString error;
        std::unique_ptr<Database> db = Database::open(container->path(), false, &error);
        ASSERT_TRUE(db) << error.toStdString();
        // Fires on inserts into the table; updates and deletes still go through. The table name
        // becomes part of the statement as it stands, so it must be a plain SQL name.
        const QByteArray sql = QByteArray("CREATE TRIGGER injected_failure BEFORE INSERT ON ") + table
                               + " BEGIN SELECT RAISE(ABORT, 'injected failure'); END";
        ASSERT_TRUE(db->exec(sql.constData(), &error)) << error.toStdString();
    }

    // Makes every later commit that inserted a prompt fail: each prompt row
    // brings a row whose foreign key is checked only at commit and never holds.
    void failCommits() { test::failPromptCommitsAfter(container->path(), "INSERT"); }
};

inline QImage solidImage(int width, int height, QColor color = Qt::white)
{
    // A new QImage has undefined pixels, so the fill is needed for a predictable picture.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace kestrum::test
