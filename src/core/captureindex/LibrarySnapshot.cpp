#include "LibrarySnapshot.h"

#include "IndexedPromptRows.h"
#include "PromptChangeLog.h"
#include "core/capture/DuplicateTextFinder.h"
#include "core/store/FileStorageManager.h"
#include "core/store/StoreReader.h"
#include "core/tags/TagDisplayNames.h"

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
    // Not kept in the file store's text cache: a full read passes every text
    // of the library through here, and would leave the cache full of texts
    // nobody shows.
    const std::optional<QString> text = files.readText(path);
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
    return textEntryOf(
        prompt, order, [&files](const QString& path) { return files.confinedPath(path); },
        [&files](const QString& path, const std::optional<QString>&) { return hashAt(path, files); });
}

std::optional<FoldedTextIndex::Entry> LibrarySnapshot::textEntryOf(const PromptItem& prompt, qint64 order,
                                                                   const Confining& confine, const Hashing& hashAt)
{
    if (prompt.captureType() != PromptCaptureType::text || !prompt.textFilePath)
        return std::nullopt;
    FoldedTextIndex::Entry entry;
    entry.id = prompt.id;
    entry.order = order;
    entry.createdAt = prompt.createdAt;
    // Keyed as the file store spells its own paths, so that a change reported
    // by file name finds its prompt.
    const std::optional<QString> confined = confine(*prompt.textFilePath);
    entry.path = confined.value_or(*prompt.textFilePath);
    entry.hash = hashAt(entry.path, confined);
    return entry;
}

LibrarySnapshot LibrarySnapshot::read(const QString& storePath, const QString& language, FileStorageManager& files,
                                      bool reread, FoldedTextCache& cache)
{
    LibrarySnapshot snapshot;
    std::optional<QList<IndexedPromptRows::Row>> rows;
    {
        // One read transaction: one state of the store.
        std::unique_ptr<StoreReader> reader = StoreReader::open(storePath);
        if (!reader)
            return snapshot;
        rows = IndexedPromptRows::readAll(reader->database());
        snapshot.changeMark = PromptChangeLog::mark(reader->database());
    }
    if (!rows)
        return snapshot;

    FoldedTextCache seen;
    const auto hashing = [&](const QString& path, const std::optional<QString>& confined) -> std::optional<quint64> {
        // Paths outside the data folder are never read (hashAt gives nothing).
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
        // Only the hash is wanted: the text cache is for texts someone shows,
        // and the whole library's would fill it.
        if (confined)
            files.removeCachedText(*confined);
        if (stamp && stamp->settled())
            seen.insert(name, *stamp, hash);
        return hash;
    };

    // The folder is looked at once, not once per prompt.
    const bool folder = files.hasFolder();
    const auto confining = [&files, folder](const QString& path) {
        return folder ? files.confinedPathInFolder(path) : files.confinedPath(path);
    };
    snapshot.prompts.reserve(rows->size());
    for (const IndexedPromptRows::Row& row : std::as_const(*rows)) {
        const PromptItem& prompt = row.prompt;
        if (reread && prompt.textFilePath)
            files.removeCachedText(*prompt.textFilePath);
        snapshot.prompts.append(
            Prompt{prompt.id, countedOf(prompt, language), textEntryOf(prompt, row.order, confining, hashing)});
    }
    snapshot.cacheChanged = snapshot.filesRead > 0 || seen.size() != cache.size();
    cache = std::move(seen);
    snapshot.complete = true;
    return snapshot;
}

} // namespace kestrum
