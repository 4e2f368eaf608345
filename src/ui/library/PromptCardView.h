#pragma once

#include "PromptCardParts.h"
#include "core/library/PromptCardContent.h"
#include "core/library/PromptCardData.h"
#include "core/library/PromptCardLayout.h"
#include "core/library/PromptDisplayMode.h"
#include "core/settings/AppLanguage.h"

#include <QMargins>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace kestrum {

// What a card reports. Each is called on the main thread, once per user
// action; an absent one makes its control inert (its own feedback still
// shows). The card never writes the store. Do not delete the card
// synchronously from inside one of these (use deleteLater): the control that
// called is still on the stack.
struct PromptCardActions {
    std::function<void()> onOpen;
    // Copies the prompt's text; returns whether the text itself reached the
    // clipboard (false when its file could not be read), so the button
    // shows a failure instead of its check mark.
    std::function<bool()> onCopy;
    std::function<void()> onFavorite;
    // Called only after the user confirmed.
    std::function<void()> onDelete;
    // The new rating, 0 to clear it.
    std::function<void(int)> onRatingChanged;
    std::function<void()> onArchive;
    // The tapped chip's name as shown.
    std::function<void(const QString&)> onTagSelected;
};

// One stored prompt as a card: compact or comfortable, in the layout of its
// capture type, on a rounded surface with a border and two soft shadows.
//
// When first shown it reads the prompt's text and picture in the background
// and shows a spinner and a placeholder until they arrive; a missing or
// unreadable text shows as unavailable. The result is delivered only to a
// card that still exists and only if it is the latest load. The card keeps
// its content, and loads again when a new snapshot of the prompt names other
// files or when a file it shows was rewritten (its revision changed).
//
// The widget is larger than the card surface by shadowMargins(); hosts
// place cards so that the surfaces keep their intended gaps.
class PromptCardView : public QWidget {
    Q_OBJECT
public:
    using ContentLoader =
        std::function<PromptCardContent(const std::optional<QString>& textPath, const std::optional<QString>& imagePath)>;

    PromptCardView(const PromptCardData& data, AppLanguage language, PromptDisplayMode mode,
                   PromptCardActions actions, const std::optional<QString>& activeTag = std::nullopt,
                   QWidget* parent = nullptr);
    ~PromptCardView() override;

    // Room around the surface for the shadows.
    static QMargins shadowMargins();

    // A new snapshot of the prompt (after a save, or another prompt for a
    // card that is reused): redraws, and reloads content whose file changed.
    // `known` is content the caller already holds for these files (read at
    // the revisions it names): shown at once instead of a load, when it
    // covers every file the prompt names and the card has no content of them.
    void setData(const PromptCardData& data, std::optional<PromptCardContent> known = std::nullopt);
    const PromptCardData& data() const { return m_data; }
    void setActiveTag(const std::optional<QString>& activeTag);
    void setActions(PromptCardActions actions) { m_actions = std::move(actions); }
    // The loader runs on a worker thread; the default reads through
    // FileStorageManager::shared(). Set it before the card is first shown.
    void setContentLoader(ContentLoader loader) { m_loader = std::move(loader); }

    PromptCardLayout cardLayout() const { return m_layout; }
    AppLanguage language() const { return m_language; }
    const PromptCardParts& parts() const { return m_parts; }

    std::optional<QString> loadedText() const { return m_content ? m_content->text : std::nullopt; }
    std::optional<QImage> loadedImage() const { return m_content ? m_content->image : std::nullopt; }
    bool isLoading() const { return m_loading; }
    // Starts a load unless the content is there or on its way.
    void loadContent();

    // Presents the delete confirmation (what the delete buttons do).
    void askDelete();
    // The confirmation while it is shown.
    QMessageBox* deleteConfirmation() const { return m_confirmation; }

signals:
    // After the content of a load has been applied.
    void contentLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    PromptCardHandlers handlers();
    void applyData();
    void applyContent();
    void refreshColors();
    void deliver(quint64 generation, PromptCardContent content);
    bool filesChanged() const;
    bool covers(const PromptCardContent& content) const;
    void reloadIfFilesChanged();

    PromptCardData m_data;
    AppLanguage m_language;
    PromptDisplayMode m_mode;
    PromptCardActions m_actions;
    std::optional<QString> m_activeTag;
    ContentLoader m_loader;

    PromptCardLayout m_layout;
    QVBoxLayout* m_root = nullptr;
    QWidget* m_border = nullptr;
    PromptCardParts m_parts;

    std::optional<PromptCardContent> m_content;
    bool m_loading = false;
    bool m_stale = false; // a shown file was rewritten; a new load is due
    quint64 m_generation = 0;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace kestrum
