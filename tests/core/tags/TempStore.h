/*
 * Gives a test its own on-disk store in a folder that is deleted again when the struct goes out of
 * scope.
 */
#pragma once

#include "core/store/AppModelContainer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::test {

// A fresh store file in a temporary folder.
struct TempStore {
    // Declared before the container, so the container is destroyed before its folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> container;

    TempStore()
    {
        QString error;
        container = AppModelContainer::open(dir.filePath(QStringLiteral("Kestrum/store.sqlite")), &error);
        EXPECT_TRUE(container) << error.toStdString();
    }
    ModelContext& context() { return container->mainContext(); }
};

} // namespace kestrum::test
