#pragma once

#include "QuickLookServices.h"
#include "core/capture/ScreenshotAnnotation.h"
#include "core/librarywindow/LibraryRecord.h"
#include "core/store/PromptItem.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrum {

// The category part of the editor sheet. CREATE: the suggestion button and
// a block of chosen categories (the first is the main one) and typed names.
// EDIT: the category row (a choice kept until the sheet is saved) and the
// source row (a choice saved at once), each with a menu of the values the
// library uses and a rename row that renames across the library at once.
class EditorCategorySection : public QWidget {
    Q_OBJECT
public:
    EditorCategorySection(bool editing, const PromptItem& prompt, const std::optional<ScreenshotAnnotation>& annotation,
                          const QuickLookServices& services, AppLanguage language, QWidget* parent = nullptr);

    QStringList selectedCategoryIDs() const { return m_selected; }
    QStringList customCategories() const { return m_custom; }
    QString pendingCategoryName() const;
    void setCustomCategories(const QStringList& names);

    void fillAutoCategories();
    void toggleCategory(const QString& key);
    void addCustomCategory();
    void chooseCategory(const QString& key);
    void chooseSource(const QString& source);
    void openCategoryRename();
    void openSourceRename();
    void applyRenameCategory(const QString& draft);
    void applyRenameSource(const QString& draft);
    QString currentCategory() const;
    QString currentSource() const;
    QList<LibraryRecord> menuRows() const;
    QStringList categoryMenuEntries() const;
    QStringList sourceMenuEntries() const;
    bool isRenamingCategory() const { return m_renamingCategory; }
    bool isRenamingSource() const { return m_renamingSource; }

private:
    void rebuild();
    QWidget* buildCreateBlock();
    QWidget* buildEditRow(bool category);
    QWidget* chip(const QString& text, const QString& symbol, bool outlinedAccent);

    bool m_editing;
    PromptItem m_prompt;
    std::optional<ScreenshotAnnotation> m_annotation;
    QuickLookServices m_services;
    AppLanguage m_language;
    QStringList m_selected;
    QStringList m_custom;
    QString m_newCategoryName;
    bool m_showCategoryInput = false;
    bool m_renamingCategory = false;
    bool m_renamingSource = false;
    QString m_categoryDraft;
    QString m_sourceDraft;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QLineEdit* m_input = nullptr;
};

} // namespace kestrum
