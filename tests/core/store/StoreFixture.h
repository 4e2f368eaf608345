#pragma once

#include "core/store/AppModelContainer.h"
#include "core/store/PromptItem.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::test {

// A fresh store file in a temporary folder for each test.
class StoreFixture : public ::testing::Test {
public:
    // A prompt in which every attribute differs from its default.
    static PromptItem fullPrompt(const QStringList& tagNames = {"design", "code"});
    static TagEntity tag(const QString& canonical);

protected:
    void SetUp() override;
    QString storePath() const { return dir.filePath("Kestrum/store.sqlite"); }
    ModelContext& context() { return container->mainContext(); }
    void reopen();

    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> container;
};

} // namespace kestrum::test
