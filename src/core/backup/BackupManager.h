#pragma once

#include "BackupInfo.h"
#include "BackupRestore.h"
#include "platform/ZipEngine.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

namespace kestrum {

class AppModelContainer;
class FileStorageManager;
class UserDefaults;

// The service behind the backups window: the list of archives in the backup
// folder (newest first), a busy flag, and create, import, export, delete and
// restore. Main thread; the slow steps run on the thread pool and come back
// before they touch the list, the store or the flag.
//
// Create, import and restore never overlap: one that starts while another
// runs is dropped without a word (the start function returns false). Every
// failure is announced with `failed`; the flag stays set until its handlers
// returned, so an alert shown there still counts as busy.
class BackupManager : public QObject {
    Q_OBJECT
public:
    static constexpr int maximumBackups = 20;
    static constexpr auto extension = "kestrumbackup";

    struct Services {
        AppModelContainer* container = nullptr;
        FileStorageManager* files = nullptr;
        std::shared_ptr<const ZipEngine> zip;
        UserDefaults* defaults = nullptr;
        BackupRestore::TagFactory makeTag;
        // $XDG_DATA_HOME/Kestrum/Backups; made (0700) when missing.
        QString backupFolder;
    };

    explicit BackupManager(Services services, QObject* parent = nullptr);

    // The process-wide manager, once the launch code installed it; null before.
    static BackupManager* shared();
    static void installShared(std::unique_ptr<BackupManager> manager);

    const QList<BackupInfo>& backups() const { return m_backups; }
    bool isBusy() const { return m_busy; }
    QString backupFolder() const { return m_services.backupFolder; }

    void refresh();

    // Each returns false when it was dropped because other work runs.
    bool createBackup();
    // `path` is the file the user chose.
    bool importBackup(const QString& path);
    bool restoreBackup(const BackupInfo& info);

    // Copies the archive to `destination` (already confirmed by the user, and
    // as exportDestination() gives it) on a worker; `exported` tells the
    // outcome. The old file there is replaced only once the copy is complete.
    // Does not look at the busy flag.
    void exportArchive(const BackupInfo& info, const QString& destination);
    // Copies still running; the window shows them as busy too.
    bool isExporting() const { return m_exports > 0; }
    // `chosen` with the extension ".kestrumbackup" (the last other extension
    // replaced).
    static QString exportDestination(const QString& chosen);

    // Removes the archive (a failure is ignored) and re-reads the list.
    void deleteBackup(const BackupInfo& info);

    // Removes the oldest ".kestrumbackup" files of `folder` beyond `maximum`
    // (unreadable dates first); never `keep`, never any other file.
    static void enforceLimit(const QString& folder, int maximum, const QString& keep = {});
    // The archives of `folder`, newest first; ties keep the listing order.
    static QList<BackupInfo> list(const QString& folder);

signals:
    void backupsChanged();
    void busyChanged(bool busy);
    // `titleKey`: "exportFailed", "importFailed" or "restoreFailed";
    // `messageKey`: the text that says why ("backupInvalidArchive",
    // "backupUnsupportedVersion", "backupDiskFull", "backupTooLarge",
    // "backupLibraryUnreadable", "backupRestoreRolledBack",
    // "backupFileFailed"). `detail` is left empty: the store's and the file
    // system's own words (with paths) go to the log only.
    void failed(const QString& titleKey, const QString& messageKey, const QString& detail);
    // After a restore was committed.
    void restored();
    // An export ended; a failure was announced with `failed` first.
    void exported(const QString& destination, bool ok);
    void exportingChanged(bool exporting);

private:
    void setBusy(bool busy);
    void fail(const QString& titleKey, BackupError error);
    // Copies `source` (the chosen `path` resolved) into `folder`, named after
    // `path`; its path, or empty with the message key in `error`. Any thread.
    static QString copyImported(const QString& folder, const QString& path, const QString& source, QString* error);
    // Copies `source` to `destination` as exportArchive() says; empty, or the
    // message key of the failure. Any thread.
    static QString copyArchive(const QString& source, const QString& destination);

    Services m_services;
    QList<BackupInfo> m_backups;
    bool m_busy = false;
    int m_exports = 0;
};

} // namespace kestrum
