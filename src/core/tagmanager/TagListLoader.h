#pragma once

#include "TagEntry.h"
#include "TagListQuery.h"
#include "TagListSource.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

// What the tags window's first load asks for.
struct TagListRequest {
    QString storePath;
    QString languageCode;
    TagListQuery query;
    // The prompts the query's filters allow, when it sets any.
    QSet<QUuid> allowed;
};

// The tags window's first load: the groups of the query and the folded
// records behind them, at one write serial.
struct TagListLoad {
    QList<TagEntry> entries;
    TagListSource::Read read;
};

// Makes the first load on a connection of its own, so it can run off the
// main thread: a large library takes most of a second to read and fold.
class TagListLoader {
public:
    TagListLoader() = delete;

    // Nothing when the store file cannot be opened or read.
    static std::optional<TagListLoad> load(const TagListRequest& request);
};

} // namespace kestrum
