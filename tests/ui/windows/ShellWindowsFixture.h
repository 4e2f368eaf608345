#pragma once

#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "ui/windows/ShellWindowActions.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::test {

// The window commands over a real store in a temporary folder, without hot
// keys; every window they made is gone after the test.
class ShellWindowsFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> store;
    std::unique_ptr<ShellWindowActions> actions;

    void SetUp() override
    {
        QString error;
        store = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
        ASSERT_TRUE(store) << error.toStdString();
        actions = std::make_unique<ShellWindowActions>(nullptr);
        actions->setModelContext(&store->mainContext());
    }

    void TearDown() override
    {
        actions.reset();
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
    }
};

} // namespace kestrum::test
