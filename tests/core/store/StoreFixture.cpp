/*
 * Opens a store in the test's temporary folder and builds the sample records that the store tests
 * write to it. SetUp must have succeeded before a test uses context(), which dereferences the
 * container.
 */
#include "StoreFixture.h"

namespace kestrum::test {

void StoreFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QString error;
    container = AppModelContainer::open(storePath(), &error);
    ASSERT_TRUE(container) << error.toStdString();
}

void StoreFixture::reopen()
{
    // Closes the old container first; assigning directly would open the new one while the old
    // still held the file.
    container.reset();
    QString error;
    container = AppModelContainer::open(storePath(), &error);
    ASSERT_TRUE(container) << error.toStdString();
}

TagEntity StoreFixture::tag(const QString& canonical)
{
    return TagEntity(QUuid::createUuid(), canonical, {{"en", canonical}, {"de", canonical.toUpper()}},
                     QDateTime::fromMSecsSinceEpoch(1700000000123), "4A90E2");
}

PromptItem StoreFixture::fullPrompt(const QStringList& tagNames)
{
    QList<TagEntity> tags;
    for (const QString& name : tagNames)
        tags.append(tag(name));
    const QUuid id = QUuid::createUuid();
    const QList<PromptVersion> versions = {
        PromptVersion(QUuid::createUuid(), 1, "/data/v1.txt", QDateTime::fromMSecsSinceEpoch(1600000000001), 11),
        PromptVersion(QUuid::createUuid(), 2, "/data/v2.txt", QDateTime::fromMSecsSinceEpoch(1600000000002), 22),
    };
    // The annotation bytes are seven characters of JSON, a NUL and an x, hence the explicit length
    // 9: storage that stopped at the NUL would lose two bytes.
    return PromptItem(id, "Fix the «build» — now", "code", "Terminal", QString("org.example.term"),
                      PromptCaptureType::textWithScreenshot, tagNames, tags, 7, 4, true, true,
                      QDateTime::fromMSecsSinceEpoch(1712345678901), QString("/data/a.txt"),
                      QString("/data/a.jpg"), QString("recognised\ntext"), QByteArray("{\"v\":1}\0x", 9), versions,
                      3);
}

} // namespace kestrum::test
