#include "LibrarySnapshot.h"

#include "core/capture/DuplicateTextFinder.h"
#include "core/store/Database.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/StoreReader.h"
#include "core/tags/TagDisplayNames.h"

#include <QHash>

namespace kestrum {

std::optional<TagLibraryContext::CountedPrompt> LibrarySnapshot::countedOf(const PromptItem& prompt,
                                                                           const QString& language)
{
    if (prompt.isArchived || prompt.captureType() == PromptCaptureType::screenshot)
        return std::nullopt;
    return TagLibraryContext::CountedPrompt{prompt.category, TagDisplayNames::tags(prompt, language)};
}

std::optional<QString> LibrarySnapshot::foldedTextAt(const QString& path, FileStorageManager& files)
{
    const std::optional<QString> text = files.loadText(path);
    if (!text)
        return std::nullopt;
    return DuplicateTextFinder::fold(*text);
}

std::optional<quint64> LibrarySnapshot::hashAt(const QString& path, FileStorageManager& files)
{
    const std::optional<QString> folded = foldedTextAt(path, files);
    return folded ? std::optional<quint64>(FoldedTextIndex::hashOf(*folded)) : std::nullopt;
}

std::optional<FoldedTextIndex::Entry> LibrarySnapshot::textEntryOf(const PromptItem& prompt, qint64 order,
                                                                   FileStorageManager& files)
{
    return textEntryOf(prompt, order, files, [&files](const QString& path) { return hashAt(path, files); });
}

std::optional<FoldedTextIndex::Entry> LibrarySnapshot::textEntryOf(
    const PromptItem& prompt, qint64 order, FileStorageManager& files,
    const std::function<std::optional<quint64>(const QString& path)>& hashAt)
{
    if (prompt.captureType() != PromptCaptureType::text || !prompt.textFilePath)
        return std::nullopt;
    FoldedTextIndex::Entry entry;
    entry.id = prompt.id;
    entry.order = order;
    entry.createdAt = prompt.createdAt;
    // Keyed as the file store spells its own paths, so that a change reported
    // by file name finds its prompt.
    entry.path = files.confinedPath(*prompt.textFilePath).value_or(*prompt.textFilePath);
    entry.hash = hashAt(entry.path);
    return entry;
}

std::optional<qint64> LibrarySnapshot::orderOf(Database& db, const QUuid& id)
{
    Statement st = db.prepare("SELECT rowid FROM prompt_item WHERE id = ?");
    st.bindUuid(1, id);
    if (st.step() != Statement::Step::Row)
        return std::nullopt;
    return st.integer(0);
}

LibrarySnapshot LibrarySnapshot::read(const QString& storePath, const QString& language, FileStorageManager& files,
                                      bool reread, FoldedTextCache& cache)
{
    LibrarySnapshot snapshot;
    QHash<QUuid, qint64> orders;
    std::optional<QList<PromptItem>> prompts;
    {
        // Both reads in one read transaction: the same state of the store.
        std::unique_ptr<StoreReader> reader = StoreReader::open(storePath);
        if (!reader)
            return snapshot;
        Statement rows = reader->database().prepare("SELECT id, rowid FROM prompt_item");
        Statement::Step step = rows.step();
        for (; step == Statement::Step::Row; step = rows.step())
            orders.insert(rows.uuid(0), rows.integer(1));
        if (step == Statement::Step::Done)
            prompts = reader->context().fetchAllPrompts();
    }
    if (!prompts)
        return snapshot;

    FoldedTextCache seen;
    const auto hashing = [&](const QString& path) -> std::optional<quint64> {
        // Paths outside the data folder are never read (hashAt gives nothing).
        const std::optional<QString> confined = files.confinedPath(path);
        const QString name = confined ? confined->sliced(confined->lastIndexOf(QLatin1Char('/')) + 1) : QString();
        const std::optional<FileStamp> stamp = confined ? FileStamp::of(*confined) : std::nullopt;
        if (stamp) {
            if (const std::optional<std::optional<quint64>> known = cache.find(name, *stamp)) {
                seen.insert(name, *stamp, *known);
                return *known;
            }
        }
        // The text kept with a stamp must come from the file itself, read
        // after the stamp was taken; a cached text may be older than the file.
        if (confined)
            files.removeCachedText(*confined);
        ++snapshot.filesRead;
        const std::optional<quint64> hash = hashAt(path, files);
        if (stamp && stamp->settled())
            seen.insert(name, *stamp, hash);
        return hash;
    };

    snapshot.prompts.reserve(prompts->size());
    for (const PromptItem& prompt : *prompts) {
        if (reread && prompt.textFilePath)
            files.removeCachedText(*prompt.textFilePath);
        snapshot.prompts.append(Prompt{prompt.id, countedOf(prompt, language),
                                       textEntryOf(prompt, orders.value(prompt.id), files, hashing)});
    }
    snapshot.cacheChanged = snapshot.filesRead > 0 || seen.size() != cache.size();
    cache = std::move(seen);
    snapshot.complete = true;
    return snapshot;
}

} // namespace kestrum
