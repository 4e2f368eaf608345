#pragma once

#include "core/capture/ScreenshotAnnotation.h"
#include "core/store/TagEntity.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace kestrum {

class FileStorageManager;
class ModelContext;

// What the editor sheet hands to its save button.
struct PromptSaveRequest {
    QUuid promptId;
    // EDIT: the stored prompt's text and category. CREATE: a screenshot
    // prompt becomes a text-with-screenshot prompt in place.
    bool isEditing = true;
    // The Markdown being saved.
    QString draft;
    // The text the sheet was opened with (EDIT). A draft equal to it was not
    // edited: its file is left byte for byte as it is.
    std::optional<QString> openedText;
    // Category keys chosen, the main one first; names typed in; and a name
    // still in the add-category field.
    QStringList selectedCategoryIDs;
    QStringList customCategories;
    QString pendingCategoryName;
    // The screenshot's annotation (CREATE takes its keywords).
    std::optional<ScreenshotAnnotation> annotation;
};

struct PromptSaveResult {
    bool saved = false;
    // The text the prompt now has (the detail shows it at once).
    QString savedText;
    // customCategories with the pending name committed, on success or not.
    QStringList customCategories;
};

// Saving from the editor sheet as one unit: the text file first (atomically),
// then the record and its tags in one transaction. When the transaction
// fails, the file gets its previous content back (or is removed when the
// prompt had none), so text, record and tags are exactly as before.
class PromptEditorSave {
public:
    struct Services {
        std::function<QString(const QString& text)> generateTitle;
        // A category for folded text: keyword, else semantic; nothing for none.
        std::function<std::optional<QString>(const QString& foldedText)> keywordCategory;
        std::function<std::optional<QString>(const QString& foldedText)> semanticCategory;
        std::function<QString(const QString& text)> detectLanguage;
        std::function<QStringList(const QString& text, const QString& language)> rankCandidates;
        std::function<TagEntity(const QString& name)> createTagEntity;
        // Runs the store part of a save of prompt `id` as one transaction;
        // empty: the context's own transaction.
        std::function<bool(const QUuid& id, const std::function<bool()>& work)> commit;
    };

    static constexpr int rankedTagsTaken = 5;
    static constexpr int keywordTagLimit = 8;

    PromptEditorSave(ModelContext& context, FileStorageManager& files, Services services);

    PromptSaveResult save(const PromptSaveRequest& request);

    // The category CREATE gives a text when none was chosen.
    QString inferredCategory(const QString& text) const;

    // Appends `name` unless an entry equals it ignoring case; false when skipped.
    static bool appendIgnoringCase(QStringList& names, const QString& name);

private:
    ModelContext& m_context;
    FileStorageManager& m_files;
    Services m_services;
};

} // namespace kestrum
