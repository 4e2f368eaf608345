#pragma once

#include "core/backup/BackupManager.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/tags/SmartTagEngine.h"
#include "platform/archive/LibzipEngine.h"
#include "support/TestFiles.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::test {

// A real store, data folder, defaults file and backup folder in a fresh
// temporary folder, and helpers to fill the library and to take it apart.
class BackupFixture : public ::testing::Test {
protected:
    void SetUp() override;

    QString dataFolder() const { return dir.filePath("Data"); }
    QString backupFolder() const { return dir.filePath("Backups"); }
    ModelContext& context() { return container->mainContext(); }
    BackupRestore::TagFactory tagFactory();
    BackupManager::Services services();

    struct Spec {
        QString title = "Prompt";
        std::optional<QString> text = QString("Some text");
        QByteArray image; // JPEG bytes; empty for none
        QStringList tags;
        QMap<QString, QString> tagColours; // canonical -> hex
        QList<QPair<qint64, QString>> versions;
        PromptCaptureType type = PromptCaptureType::text;
    };
    // Writes the prompt's files through the file store and inserts it.
    PromptItem addPrompt(const Spec& spec);

    // Every record and every file of the library in one comparable text.
    QString snapshot();
    // Names left in the data folder by a restore's staging.
    QStringList leftovers() const;

    // Writes the library into a new archive; its path.
    QString writeBackup();
    static QByteArray jpeg(int seed);

    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> container;
    std::unique_ptr<FileStorageManager> files;
    std::unique_ptr<UserDefaults> defaults;
    std::shared_ptr<LibzipEngine> zip = std::make_shared<LibzipEngine>();
    SmartTagEngine tags;
};

// Builds archives entry by entry with libzip, including ones our writer never
// makes (links, unsafe names, damaged data).
class ArchiveBuilder {
public:
    ArchiveBuilder& file(const QString& name, const QByteArray& bytes);
    ArchiveBuilder& folder(const QString& name);
    ArchiveBuilder& symlink(const QString& name, const QString& target);
    // Writes the archive; false when libzip refused.
    bool write(const QString& path) const;

private:
    struct Entry {
        QString name;
        QByteArray bytes;
        enum { File, Folder, Link } kind;
    };
    QList<Entry> m_entries;
};

// A minimal valid data.json with the given items (JSON objects as text).
QByteArray documentJson(const QStringList& items, int version = 1);
QString itemJson(const QString& id, const QString& extra = {});

} // namespace kestrum::test
