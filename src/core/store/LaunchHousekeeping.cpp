#include "LaunchHousekeeping.h"

#include "DataLocations.h"
#include "ModelContext.h"
#include "PromptFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QUuid>

#include <sys/stat.h>

namespace kestrum {
namespace {

Q_LOGGING_CATEGORY(lcHousekeeping, "kestrum.store")

bool tighten(const QString& path, bool folder)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return false;
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return false;
    const mode_t current = st.st_mode & 07777;
    const mode_t wanted = current & ~mode_t(077);
    if (wanted == current)
        return false;
    if (::chmod(name.constData(), wanted) != 0) {
        qCWarning(lcHousekeeping) << "cannot tighten the mode of" << path;
        return false;
    }
    return true;
}

QUuid fileUuid(const QString& name)
{
    return QUuid::fromString(QStringView(name).left(36));
}

} // namespace

int LaunchHousekeeping::tightenModes(const QStringList& folders, const QStringList& files)
{
    int changed = 0;
    for (const QString& folder : folders)
        changed += tighten(folder, true) ? 1 : 0;
    for (const QString& file : files)
        changed += tighten(file, false) ? 1 : 0;
    return changed;
}

int LaunchHousekeeping::removeOrphanFiles(ModelContext& context, const QString& dataFolder, const QDateTime& now)
{
    const QDir dir(dataFolder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList candidates;
    for (const QString& name : names) {
        if (PromptFileNames::isPromptFileName(name))
            candidates.append(name);
    }
    if (candidates.isEmpty())
        return 0;

    const std::optional<QList<PromptItem>> prompts = context.fetchAllPrompts();
    if (!prompts)
        return 0;
    QSet<QUuid> owners;
    QSet<QString> named;
    for (const PromptItem& prompt : *prompts) {
        owners.insert(prompt.id);
        for (const std::optional<QString>& path : {prompt.textFilePath, prompt.imageFilePath}) {
            if (path)
                named.insert(QFileInfo(*path).fileName());
        }
        for (const PromptVersion& version : prompt.versions)
            named.insert(QFileInfo(version.textFilePath).fileName());
    }

    const QDateTime cutoff = now.addSecs(-orphanMinimumAgeSeconds);
    int removed = 0;
    for (const QString& name : std::as_const(candidates)) {
        if (owners.contains(fileUuid(name)) || named.contains(name))
            continue;
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isFile() || info.lastModified() > cutoff)
            continue;
        if (QFile::remove(path))
            ++removed;
    }
    if (removed > 0)
        qCInfo(lcHousekeeping) << "removed" << removed << "prompt files that no prompt owns";
    return removed;
}

void LaunchHousekeeping::run(ModelContext& context, const QString& storeFile, const QString& settingsFile)
{
    const QString root = QFileInfo(storeFile).absolutePath();
    const QString data = QDir(root).filePath(QFileInfo(DataLocations::dataFolder()).fileName());
    QStringList files{storeFile, storeFile + QStringLiteral("-wal"), storeFile + QStringLiteral("-shm")};
    QStringList folders{root, data, QDir(root).filePath(QStringLiteral("Backups"))};
    if (!settingsFile.isEmpty()) {
        files.append(settingsFile);
        folders.append(QFileInfo(settingsFile).absolutePath());
    }
    const QDir dataDir(data);
    for (const QString& name : dataDir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (PromptFileNames::isPromptFileName(name))
            files.append(dataDir.filePath(name));
    }
    tightenModes(folders, files);
    removeOrphanFiles(context, data, QDateTime::currentDateTimeUtc());
}

} // namespace kestrum
