#pragma once

#include "core/store/PromptItem.h"

#include <QList>
#include <optional>

namespace kestrum {

class Database;

// The part of the store a backup writes, and nothing more: per prompt the
// fields its data.json item is made of (BackupWriter::payloadOf), the
// canonical name and colour of each linked tag and the number, text file,
// date and character count of each version. Every other field keeps its
// default: no OCR text, no annotations, no tag translations, no ids of tags
// or versions. Used on the thread that owns `db`.
class BackupPromptRows {
public:
    // Every prompt in store order, tags in relation order and versions by
    // number, as ModelContext::fetchAllPrompts() orders them; nothing when the
    // read fails (`error` then says why).
    static std::optional<QList<PromptItem>> readAll(Database& db, QString* error = nullptr);
};

} // namespace kestrum
