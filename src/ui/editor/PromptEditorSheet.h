#pragma once

#include "QuickLookServices.h"
#include "core/capture/ScreenshotAnnotation.h"
#include "core/store/PromptItem.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace kestrum {

class DetailPressButton;
class EditorCategorySection;
class FormatToolbarButton;
class MarkdownEditorController;
class PromptBodyView;
class PromptEditorTextView;
class PromptTranslation;

// The editor sheet of the quick-look window, window-modal over it. EDIT
// changes a prompt's text and category (and translates it); CREATE writes a
// text for a screenshot prompt, which becomes a text-with-screenshot prompt
// when saved. Only the save button writes the text, category and tags; a
// failed save keeps the sheet open with its text and a red line.
class PromptEditorSheet : public QDialog {
    Q_OBJECT
public:
    enum class PreviewMode { editor, rawMarkdown, rendered };

    PromptEditorSheet(bool editing, const PromptItem& prompt, const std::optional<QString>& fullText,
                      QuickLookServices services, QWidget* parent = nullptr);
    ~PromptEditorSheet() override;

    bool isEditing() const { return m_editing; }
    QString draft() const { return m_draft; }
    void setDraft(const QString& markdown);
    PreviewMode previewMode() const { return m_mode; }
    void setPreviewMode(PreviewMode mode);
    MarkdownEditorController* controller() const { return m_controller; }
    PromptEditorTextView* textView() const { return m_textView; }
    EditorCategorySection* categories() const { return m_categories; }
    bool conversionError() const { return m_conversionError; }
    QString infoLine() const;
    bool infoLineIsFailure() const { return m_translateFailed; }
    QList<FormatToolbarButton*> formatButtons() const { return m_formatButtons; }
    QPushButton* saveButton() const { return m_save; }
    DetailPressButton* translateButton() const { return m_translate; }
    DetailPressButton* generateButton() const { return m_generate; }

    // The detail's text arrived after the sheet opened: an untouched EDIT
    // draft takes it.
    void fullTextLoaded(const QString& text);
    void setTranslateTarget(AppLanguage target);
    AppLanguage translateTarget() const { return m_target; }
    void translatePrompt();
    void insertSmartTemplate();
    // Saves; true when saved (the sheet then closes).
    bool createPrompt();

signals:
    void saved(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFormatBar();
    QWidget* buildTextArea();
    QWidget* buildFooter();
    void syncDraftFromEditor();
    void refreshInfoLine();
    void refreshButtons();
    void focusEditorAtEnd();

    bool m_editing;
    PromptItem m_prompt;
    std::optional<ScreenshotAnnotation> m_annotation;
    QuickLookServices m_services;
    AppLanguage m_language;
    QString m_openedText;
    QString m_draft;
    bool m_draftTouched = false;
    bool m_seededFromLoad;
    PreviewMode m_mode = PreviewMode::editor;
    bool m_conversionError = false;
    AppLanguage m_target = AppLanguage::en;
    QString m_translateFeedback;
    bool m_translateFailed = false;

    PromptEditorTextView* m_textView = nullptr;
    MarkdownEditorController* m_controller = nullptr;
    QPlainTextEdit* m_raw = nullptr;
    PromptBodyView* m_rendered = nullptr;
    QStackedWidget* m_stack = nullptr;
    EditorCategorySection* m_categories = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
    DetailPressButton* m_translate = nullptr;
    DetailPressButton* m_targetMenu = nullptr;
    DetailPressButton* m_generate = nullptr;
    QList<FormatToolbarButton*> m_formatButtons;
    QList<FormatToolbarButton*> m_modeButtons;
    std::unique_ptr<PromptTranslation> m_translation;
};

} // namespace kestrum
