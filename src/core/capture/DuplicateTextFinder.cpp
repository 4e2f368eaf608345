#include "DuplicateTextFinder.h"

#include "core/store/FileStorageManager.h"

#include <QLocale>

namespace kestrum {

DuplicateTextFinder::DuplicateTextFinder(FileStorageManager& files)
    : m_files(files)
{
}

QString DuplicateTextFinder::fold(const QString& text)
{
    // Compared as it would be stored.
    return QLocale().toLower(FileStorageManager::storedForm(text.trimmed()));
}

std::optional<QString> DuplicateTextFinder::foldedStoredText(const QString& path)
{
    const std::optional<QString> stored = m_files.loadText(path);
    if (!stored)
        return std::nullopt;
    // Comparing with the text it was folded from is cheap (usually the same
    // shared string); folding again is not.
    const auto kept = m_folded.constFind(path);
    if (kept != m_folded.constEnd() && kept->text == *stored)
        return kept->folded;
    const QString folded = fold(*stored);
    m_folded.insert(path, FoldedText{*stored, folded});
    return folded;
}

std::optional<PromptItem> DuplicateTextFinder::find(const QList<PromptItem>& prompts, const QString& text)
{
    const QString needle = fold(text);
    // The newest match; of equally new ones the first stored, as a stable
    // newest-first order would give. Older prompts need no comparing.
    const PromptItem* newest = nullptr;
    qsizetype textPrompts = 0;
    for (const PromptItem& prompt : prompts) {
        if (prompt.captureType() != PromptCaptureType::text || !prompt.textFilePath)
            continue;
        ++textPrompts;
        if (newest && !(prompt.createdAt > newest->createdAt))
            continue;
        const std::optional<QString> folded = foldedStoredText(*prompt.textFilePath);
        if (folded && *folded == needle)
            newest = &prompt;
    }
    // Deleted prompts leave their entries behind; start afresh once they pile up.
    if (m_folded.size() > 2 * textPrompts + 64)
        m_folded.clear();
    if (!newest)
        return std::nullopt;
    return *newest;
}

} // namespace kestrum
