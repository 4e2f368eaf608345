#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

class Database;

// What the tags window's filters need of a prompt, and nothing else.
struct PromptFacet {
    QUuid id;
    QString sourceApp;
    QString category;
    QString captureTypeRaw;
    bool isArchived = false;
};

} // namespace kestrum

// Moved by memcpy when a list of 100k of them grows.
Q_DECLARE_TYPEINFO(kestrum::PromptFacet, Q_RELOCATABLE_TYPE);

namespace kestrum {

// Reads the facets of every prompt in insertion order with one narrow query:
// the full record read (texts, tags, versions) costs far more at 100k prompts.
class PromptFacetReader {
public:
    PromptFacetReader() = delete;

    // Nothing (with the reason in `error`) when the store cannot be read.
    static std::optional<QList<PromptFacet>> readAll(Database& db, QString* error = nullptr);
};

} // namespace kestrum
