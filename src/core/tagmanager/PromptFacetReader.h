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

// Reads the facets of every prompt in insertion order with one narrow query:
// the full record read (texts, tags, versions) costs far more at 100k prompts.
class PromptFacetReader {
public:
    PromptFacetReader() = delete;

    // Nothing (with the reason in `error`) when the store cannot be read.
    static std::optional<QList<PromptFacet>> readAll(Database& db, QString* error = nullptr);
};

} // namespace kestrum
