#pragma once

#include "core/store/PromptItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

class FileStorageManager;

// Finds the stored text prompt a new text repeats: compared as it would be
// stored (outer white space trimmed, line ends LF) and case-insensitively;
// the newest such prompt wins. Main thread only.
//
// Folded stored texts are kept between calls, each with the text it was
// folded from, and reused only while the file manager still hands out that
// same text for the path.
class DuplicateTextFinder {
public:
    explicit DuplicateTextFinder(FileStorageManager& files);

    std::optional<PromptItem> find(const QList<PromptItem>& prompts, const QString& text);

    // The form texts are compared in.
    static QString fold(const QString& text);

private:
    std::optional<QString> foldedStoredText(const QString& path);

    FileStorageManager& m_files;
    struct FoldedText {
        QString text;
        QString folded;
    };
    QHash<QString, FoldedText> m_folded;
};

} // namespace kestrum
