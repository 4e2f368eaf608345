#pragma once

#include "LibraryLists.h"
#include "LibraryRecord.h"
#include "core/store/PromptItem.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

// The whole library and the window's rows made from it, as the store was at
// one write serial.
struct LibraryRowsRead {
    qint64 serial = 0;
    QString language; // the interface language the rows were made for
    QList<PromptItem> prompts;
    QList<LibraryRecord> rows;
    QList<LibraryLists::Named> tagStats; // LibraryLists::tagStats(rows)
};

// Reads the library on a connection of its own and makes the window's rows
// (LibraryRows) and the tag statistics from it, so a large library can be
// opened off the main thread: at 100k prompts the rows alone take seconds.
class LibraryRowsLoader {
public:
    LibraryRowsLoader() = delete;

    // Nothing when the store file cannot be opened or read.
    static std::optional<LibraryRowsRead> load(const QString& storePath, const QString& language);
};

} // namespace kestrum
