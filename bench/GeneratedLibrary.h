#pragma once

// A generated library over a real SQLite store in a temporary folder, the
// same for the benches that compare the windows and the sidebar: prompt i is
// in "category <i % 50>" and "source <i % 100>", with two tag records, "tag
// <i % 10>" (each on a tenth of the prompts) and "word <i % 997>".

#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace kestrum::bench {

// The library's size: the first argument, at least 1,000; 100,000 without it.
inline int promptCount(int argc, char** argv)
{
    return argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
}

struct GeneratedLibrary {
    GeneratedLibrary()
        : container(AppModelContainer::open(dir.filePath("store.sqlite"), &error))
        , files(dir.filePath("Data"))
        , defaults(dir.filePath("k.conf"))
    {
        QDir().mkpath(files.baseDirectory());
    }

    // Adds `count` prompts in one transaction and says how long it took;
    // `shape` gives each its own fields and may write its files. False, with
    // the reason on stderr, when the store did not open or a write failed.
    bool fill(int count, const std::function<bool(PromptItem&, int)>& shape)
    {
        if (!container) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        const bool ok = container->mainContext().transaction([&] {
            for (int i = 0; i < count; ++i) {
                PromptItem p;
                p.id = QUuid::createUuid();
                p.title = QStringLiteral("Prompt %1").arg(i);
                p.category = QStringLiteral("category %1").arg(i % 50);
                p.sourceApp = QStringLiteral("source %1").arg(i % 100);
                const QStringList names = {QStringLiteral("tag %1").arg(i % 10),
                                           QStringLiteral("word %1").arg(i % 997)};
                for (const QString& name : names)
                    p.tagsRelation.append(
                        TagEntity(QUuid::createUuid(), name, {{"en", name}}, QDateTime::currentDateTimeUtc(), {}));
                p.tagsStorage = names.join(u'\n');
                if (!shape(p, i) || !container->mainContext().insertPrompt(p))
                    return false;
            }
            return true;
        });
        if (!ok) {
            std::fprintf(stderr, "the library of %d prompts could not be written\n", count);
            return false;
        }
        std::printf("library of %d prompts made in %.1f s\n", count, double(clock.elapsed()) / 1e3);
        return true;
    }

    QTemporaryDir dir;
    QString error;
    std::unique_ptr<AppModelContainer> container;
    FileStorageManager files;
    UserDefaults defaults;
};

} // namespace kestrum::bench
