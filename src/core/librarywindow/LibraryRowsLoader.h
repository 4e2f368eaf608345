#pragma once

#include "LibraryLists.h"
#include "LibraryRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

namespace kestrum {

// The window's rows of the whole library, as the store was at one write
// serial (LibraryRowsQuery).
struct LibraryRowsRead {
    qint64 serial = 0;
    QString language; // the interface language the rows were made for
    QList<LibraryRecord> rows;
    QList<std::pair<QUuid, QByteArray>> annotations;
    QList<LibraryLists::Named> tagStats; // LibraryLists::tagStats(rows)
};

// Reads the window's rows on a connection of its own and makes the tag
// statistics from them, so a large library can be opened off the main
// thread.
class LibraryRowsLoader {
public:
    LibraryRowsLoader() = delete;

    // Nothing when the store file cannot be opened or read.
    static std::optional<LibraryRowsRead> load(const QString& storePath, const QString& language);
};

} // namespace kestrum
