#pragma once

#include <QString>

namespace kestrum {

// Where the library lives: $XDG_DATA_HOME/Kestrum (default
// ~/.local/share/Kestrum) holding store.sqlite, the Data folder of prompt
// files and the Backups folder.
class DataLocations {
public:
    static QString root();
    static QString storeFile();
    static QString dataFolder();
    // The data folder that belongs to the store file at `storeFile` (beside it).
    static QString dataFolderOf(const QString& storeFile);
};

} // namespace kestrum
