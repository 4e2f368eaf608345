#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kestrum {

class ModelContext;

// Steps the launch runs once the store is open: folders and files of the
// library made private again when an earlier version or the user loosened
// them, and prompt files that a killed capture left without a row removed.
class LaunchHousekeeping {
public:
    // Files younger than this may belong to a capture still being saved.
    static constexpr qint64 orphanMinimumAgeSeconds = 60;

    // Takes group and other permissions off each existing folder and file
    // (0700 folders, 0600 files); never adds a permission, never follows a
    // symbolic link. Returns how many modes changed.
    static int tightenModes(const QStringList& folders, const QStringList& files);

    // Removes the UUID-named prompt files directly in `dataFolder` that no
    // prompt owns (by id or by a stored path) and that were last changed
    // before `now` minus the minimum age. Does nothing when the prompts cannot
    // be read. Returns how many files were removed.
    static int removeOrphanFiles(ModelContext& context, const QString& dataFolder, const QDateTime& now);

    // Both, over the library's real locations and the settings file.
    static void run(ModelContext& context, const QString& storeFile, const QString& settingsFile);
};

} // namespace kestrum
