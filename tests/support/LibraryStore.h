#pragma once

// A real store with a known library of all three capture types, for the
// library window's model and widget tests.

#include "core/library/LibraryToolbarState.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "support/BackgroundWork.h"
#include "support/CommitFailure.h"
#include "support/TempStore.h"

#include <QThreadPool>
#include <QFile>
#include <QImage>
#include <QTimeZone>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::test {

class LibraryStore : public TempStore {
public:
    // Positional, so a test can name only the leading fields.
    struct Spec {
        Spec(QString title_, PromptCaptureType type_ = PromptCaptureType::text,
             QString category_ = QStringLiteral("general"), QString source_ = QStringLiteral("Unknown"),
             QStringList tags_ = {}, QString text_ = {}, bool favorite_ = false, bool archived_ = false,
             int minutesAgo_ = 0, std::optional<QString> ocr_ = std::nullopt)
            : title(std::move(title_)), type(type_), category(std::move(category_)), source(std::move(source_)),
              tags(std::move(tags_)), text(std::move(text_)), favorite(favorite_), archived(archived_),
              minutesAgo(minutesAgo_), ocr(std::move(ocr_))
        {
        }
        QString title;
        PromptCaptureType type;
        QString category;
        QString source;
        QStringList tags;
        QString text; // written to the text file when not empty
        bool favorite;
        bool archived;
        int minutesAgo;
        std::optional<QString> ocr;
    };

    LibraryStore() { EXPECT_TRUE(openStore()); }
    // Cards and indexes load on pool threads through `files`: they end before it goes.
    ~LibraryStore() { test::waitForBackgroundWork(); }

    QUuid add(const Spec& s)
    {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = s.title;
        p.category = s.category;
        p.sourceApp = s.source;
        p.captureTypeRaw = rawValue(s.type);
        p.tagsStorage = s.tags.join(QLatin1Char('\n'));
        p.isFavorite = s.favorite;
        p.isArchived = s.archived;
        p.clickCount = 1;
        p.createdAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).addSecs(-60 * s.minutesAgo);
        p.ocrText = s.ocr;
        if (!s.text.isEmpty())
            p.textFilePath = files->saveText(s.text, p.id);
        if (s.type != PromptCaptureType::text) {
            QImage image(320, 200, QImage::Format_RGB32);
            image.fill(QColor(60, 120, 200));
            p.imageFilePath = files->saveImage(image, p.id);
        }
        EXPECT_TRUE(context().insertPrompt(p)) << context().lastError().toStdString();
        return p.id;
    }

    // The known library: two live texts, one text with a picture, one
    // screenshot, an archived text and an archived screenshot.
    void fillKnownLibrary()
    {
        using T = PromptCaptureType;
        deploy = add({"Deploy notes", T::text, "code", "Terminal", {"devops"}, "kubectl apply -f cluster.yaml", false,
                      false, 1});
        groceries = add({"Grocery list", T::text, "food", "Notes", {"home"}, "milk, eggs and bread", true, false, 2});
        dashboard = add({"Dashboard bug", T::textWithScreenshot, "design", "Browser", {"devops"},
                         "the save button is misaligned", false, false, 3});
        sunset = add({"Sunset", T::screenshot, "photo", "Camera", {}, {}, false, false, 4, QStringLiteral("GOLDEN HOUR")});
        draft = add({"Old draft", T::text, "code", "Terminal", {}, "an abandoned idea", false, true, 5});
        oldShot = add({"Old shot", T::screenshot, "photo", "Camera", {}, {}, false, true, 6});
    }

    // Makes every later commit that deleted a prompt fail at commit time.
    void failDeleteCommits() { test::failPromptCommitsAfter(container->path(), "DELETE"); }

    LibraryWindowModel::Dependencies dependencies(LibraryWindowModel::SemanticSearch search = {})
    {
        return {*container, *files, *defaults, toolbar, nullptr, std::move(search)};
    }

    LibraryToolbarState toolbar;
    QUuid deploy, groceries, dashboard, sunset, draft, oldShot;
};

// That `rows`, followed through changes, are the rows a whole read of the
// store gives now: the same rows in the same order, with their positions and
// keys.
inline void expectRowsOfAWholeRead(LibraryStore& store, const LibraryStoreRows& rows)
{
    LibraryRowsSource fresh(store.context(), store.container.get(), *store.defaults);
    fresh.rows().readNow();
    EXPECT_TRUE(rows.records() == fresh.records());
    for (qsizetype i = 0; i < fresh.records().size(); ++i)
        EXPECT_EQ(rows.positionOf(fresh.records()[i].id), i);
    EXPECT_EQ(rows.keys().ids(), fresh.rows().keys().ids());
    EXPECT_EQ(rows.keys().types(), fresh.rows().keys().types());
}

} // namespace kestrum::test
