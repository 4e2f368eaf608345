#pragma once

#include "TagEntry.h"
#include "TagListQuery.h"
#include "TagListSource.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

// What the tags window's first load asks for.
struct TagListRequest {
    QString storePath;
    QString languageCode;
    TagListQuery query;
    QString manualSourcesData;
};

// The tags window's first load: the filter choices, the groups of the query
// and the folded records behind them, all at one write serial.
struct TagListLoad {
    TagFilterOptions options;
    QList<TagEntry> entries;
    TagListSource::Read read;
};

// Makes the first load on a connection of its own, so it can run off the
// main thread: a large library takes most of a second to read and fold.
class TagListLoader {
public:
    TagListLoader() = delete;

    // Reads everything in one read transaction (one state of the store).
    // Nothing when the store file cannot be opened or read.
    static std::optional<TagListLoad> load(const TagListRequest& request);
};

} // namespace kestrum
