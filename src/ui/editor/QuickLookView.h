#pragma once

#include "PromptEditorSheet.h"
#include "QuickLookServices.h"
#include "core/store/PromptItem.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace kestrum {

class PhotoPanel;
class PromptBodyView;
class StarRatingView;

// The view of one prompt in the quick-look window: a header of actions and
// either the text detail (text only, or photo beside text) or the screenshot
// detail. It loads the prompt's text and picture in the background, follows
// the store (a prompt deleted elsewhere asks for the window to close) and
// opens the editor sheet. Every action is saved at once.
class QuickLookView : public QWidget {
    Q_OBJECT
public:
    QuickLookView(const QUuid& promptId, QuickLookServices services, QWidget* parent = nullptr);
    ~QuickLookView() override;

    QUuid promptId() const { return m_prompt.id; }
    const PromptItem& prompt() const { return m_prompt; }
    AppLanguage language() const;

    // The loaded text and picture; loadFinished() until the first load ends.
    QString fullText() const { return m_fullText; }
    QImage fullImage() const { return m_fullImage; }
    bool hasLoaded() const { return m_loaded; }
    bool showsRawPrompt() const { return m_showRaw; }
    PromptEditorSheet* editorSheet() const { return m_sheet; }
    PhotoPanel* photoPanel() const { return m_photo; }
    PromptBodyView* body() const { return m_body; }
    StarRatingView* rating() const { return m_rating; }
    // A header button by its symbol name (tests and renders).
    QWidget* headerButton(const QString& symbol) const;

    void loadFullContent();
    void setShowRawPrompt(bool raw);
    bool copyPrompt();
    void toggleFavorite();
    void toggleArchived();
    void updateRating(int rating);
    // Asks first; true when the prompt was deleted (the window then closes).
    bool deletePrompt();
    void startEditingPrompt();
    void startCreatingPrompt();
    void downloadImage();

signals:
    void dismissRequested();
    void openPhotoRequested(const QUuid& promptId);
    void contentLoaded();

private:
    void rebuild();
    void storeChanged();
    void imageChanged(const QString& path);
    void savePrompt();
    void openEditor(bool editing);
    QWidget* buildHeader(bool screenshot);
    QWidget* buildTextContent();
    QWidget* buildPhotoTextContent();
    QWidget* buildScreenshotContent();
    PhotoPanel* buildPhotoPanel();

    QuickLookServices m_services;
    PromptItem m_prompt;
    QString m_fullText;
    QImage m_fullImage;
    bool m_loaded = false;
    bool m_showRaw = false;
    quint64 m_loadGeneration = 0;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    PhotoPanel* m_photo = nullptr;
    PromptBodyView* m_body = nullptr;
    StarRatingView* m_rating = nullptr;
    QPointer<PromptEditorSheet> m_sheet;
    // Kept from one opening of the sheet to the next while this view lives.
    AppLanguage m_translateTarget = AppLanguage::en;
    QHash<QString, QWidget*> m_headerButtons;
};

} // namespace kestrum
