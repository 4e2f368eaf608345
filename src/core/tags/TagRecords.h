#pragma once

#include "TagLanguageDetector.h"
#include "core/store/ModelContext.h"
#include "core/store/TagEntity.h"

namespace kestrum {

// Making tag records and removing those no prompt owns any more.
class TagRecords {
public:
    static constexpr qint64 kOrphanBatchSize = 2000;

    // A new record, not in any store: canonical = the name trimmed and
    // lower-cased; translations = the canonical name under its detected
    // language and the dictionary form (or "") under each other language;
    // a fresh id, the current time, no colour of its own.
    static TagEntity createTagEntity(const QString& name, const TagLanguageDetector& detector);

    // Deletes the records that belong to no prompt, in batches of 2000, each
    // batch in one transaction. Stops quietly at the first failed read or
    // delete. Main thread. Returns how many records were deleted.
    static qint64 cleanupOrphanTags(ModelContext& context);
};

} // namespace kestrum
