#pragma once
// A real store file, data folder and defaults file in a fresh temporary
// folder; a fixture that inherits it has them under their usual names.

#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::test {

struct TempStore {
    // Opens the store, the data folder and the defaults file; on failure the
    // store's own message.
    ::testing::AssertionResult openStore()
    {
        if (!dir.isValid())
            return ::testing::AssertionFailure() << "no temporary folder";
        files = std::make_unique<FileStorageManager>(dir.filePath(QStringLiteral("Data")));
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("Kestrum.conf")));
        QString error;
        container = AppModelContainer::open(dir.filePath(QStringLiteral("store.sqlite")), &error);
        if (!container)
            return ::testing::AssertionFailure() << error.toStdString();
        return ::testing::AssertionSuccess();
    }

    ModelContext& context() { return container->mainContext(); }

    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> container;
    std::unique_ptr<FileStorageManager> files;
    std::unique_ptr<UserDefaults> defaults;
};

} // namespace kestrum::test
