#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace kestrum {

class ModelContext;

// The file moves of a restore's swap, written to disk before the first of
// them, so that a restore cut short (a crash, a kill) is finished or undone
// at the next launch and the library is the old one or the new one, whole.
//
// A swap works in a staging folder ".kestrum-restore-*" inside the data
// folder: first every file it replaces is moved to ".replaced/<i>" there,
// then every staged file is moved from the staging folder into place. Its
// transaction stores a token under `tokenKey`; the journal holds the same
// token, so the store says whether the swap's records were committed.
class RestoreJournal {
public:
    static constexpr auto fileName = "journal";
    static constexpr auto tokenKey = "restore_token";
    static constexpr auto stagingPrefix = ".kestrum-restore-";
    static constexpr auto asideFolder = ".replaced";

    struct Moves {
        QUuid token;
        QStringList replaced; // relative to the data folder
        QStringList staged;   // names in the staging folder, the same in the data folder
    };

    // Writes the journal into `stagingFolder` and makes it durable (a
    // temporary file synced, then renamed, then the folder synced).
    static bool write(const QString& stagingFolder, const Moves& moves);
    // Removes the journal (synced): the swap it describes is settled.
    static bool remove(const QString& stagingFolder);
    // The journal of `stagingFolder`; nothing when there is none or it is
    // not whole.
    static std::optional<Moves> read(const QString& stagingFolder);

    // Puts back every file of an uncommitted swap: the placed files into the
    // staging folder, the replaced ones to their names. True when every file
    // is where it was before the swap.
    static bool undo(const QString& dataFolder, const QString& stagingFolder, const Moves& moves);

    struct Outcome {
        int finished = 0; // committed swaps whose staging folder was cleared
        int undone = 0;   // uncommitted swaps put back
        int removed = 0;  // staging folders without a journal (nothing moved yet)
        int kept = 0;     // folders that could not be settled; tried again next launch
    };
    // The launch step, before anything reads the store: settles every
    // staging folder left in `dataFolder` by a restore that did not end.
    static Outcome recover(ModelContext& context, const QString& dataFolder);

    // Whether `folder` may hold a folder: false only where the file system
    // counts a folder's subfolders in its link count and that count says
    // none, so a large data folder is not listed at every launch.
    static bool mayHoldFolders(const QString& folder);
};

} // namespace kestrum
