#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kestrum {

class ModelContext;

// Steps the launch runs once the store is open: folders and files of the
// library made private again when an earlier version or the user loosened
// them, and prompt files that a killed capture left without a row removed.
// Runs on whichever thread owns `context` (at launch a worker with its own
// connection); it reads only file names and the paths stored in rows.
class LaunchHousekeeping {
public:
    // Files younger than this may belong to a capture still being saved.
    static constexpr qint64 orphanMinimumAgeSeconds = 60;
    // A sweep removes nothing when it would remove more than this many files
    // of a folder holding `promptFiles` prompt files: one killed capture
    // leaves a text, an image and a version at most (a small floor covers
    // it), an interrupted delete of many prompts up to a twentieth of a large
    // library, never more than a thousand. More than that means the store and
    // the folder do not belong together (a store from elsewhere, an old
    // copy), and that is for the user to judge: the files stay and it is logged.
    static constexpr int orphanRemovalFloor = 4;
    static constexpr int orphanRemovalCeiling = 1000;
    static int orphanRemovalLimit(int promptFiles);

    // Takes group and other permissions off each existing folder and file
    // (0700 folders, 0600 files); never adds a permission, never follows a
    // symbolic link. Returns how many modes changed.
    static int tightenModes(const QStringList& folders, const QStringList& files);

    // Removes the UUID-named prompt files directly in `dataFolder` that no
    // prompt owns (by id or by a stored path) and that were last changed
    // before `now` minus the minimum age. Does nothing when the prompts cannot
    // be read, when the store holds no prompt at all, or when more files than
    // orphanRemovalLimit() would go. Returns how many files were removed.
    static int removeOrphanFiles(ModelContext& context, const QString& dataFolder, const QDateTime& now);

    // Both, over the library's real locations and the settings file. The
    // sweep is left out for a store made at this launch (`storeIsNew`): a
    // new store owns nothing yet, so every file would look unowned.
    static void run(ModelContext& context, const QString& storeFile, const QString& settingsFile, bool storeIsNew);
};

} // namespace kestrum
