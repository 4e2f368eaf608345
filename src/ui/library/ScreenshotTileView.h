#pragma once

#include "ClickTracker.h"

#include <QImage>
#include <QUuid>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kestrum {

class BusyIndicator;
class ScreenshotThumbnails;
class TileCategoryBadge;
class TileCheckbox;
class TileDeleteButton;
struct PromptItem;

// One cell of the screenshot grid: the screenshot's thumbnail, rounded,
// with a thin border (its shadows are painted by the grid underneath). A
// click opens the prompt. While the pointer is over the tile a row of
// controls lies on top: the pick box at the left, the category badge and
// the delete button at the right; their clicks never open the prompt.
//
// The thumbnail is made in the background when the tile is shown and is
// delivered only to a tile that still exists and still shows that file.
// Before it arrives, and when the file cannot be read, a light placeholder
// with a spinner shows; the next appearance tries again.
class ScreenshotTileView : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QUuid id;
        std::optional<QString> imageFilePath;
        QString category;
        static Entry fromPrompt(const PromptItem& prompt);
    };

    explicit ScreenshotTileView(ScreenshotThumbnails& thumbnails, QWidget* parent = nullptr);
    ~ScreenshotTileView() override;

    static constexpr qreal cornerRadius = 10;

    // Shows another prompt, or the same one afresh: a different file starts
    // over with the placeholder; the same file is checked again and, when it
    // was rewritten, its new thumbnail replaces the old one.
    void setEntry(const Entry& entry);
    const Entry& entry() const { return m_entry; }
    void setPicked(bool picked);
    bool isPicked() const;

    void setOnOpen(std::function<void()> f) { m_onOpen = std::move(f); }
    void setOnToggleSelect(std::function<void()> f) { m_onToggleSelect = std::move(f); }
    void setOnDelete(std::function<void()> f) { m_onDelete = std::move(f); }

    // Starts making the thumbnail unless it is there or on its way.
    void load();
    bool hasImage() const { return !m_image.isNull(); }
    const QImage& image() const { return m_image; }
    bool isHovered() const { return m_hovered; }

    TileCheckbox* checkbox() const { return m_checkbox; }
    TileDeleteButton* deleteButton() const { return m_delete; }
    TileCategoryBadge* badge() const { return m_badge; }

signals:
    // The image's width and height as shown, read from its header as the
    // tile starts loading; always before imageLoaded() of the same load.
    void pixelSizeRead(QSize size);
    void imageLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void request(bool refresh);
    void deliverSize(quint64 generation, QSize size);
    void deliver(quint64 generation, std::optional<QImage> image);
    void setHovered(bool hovered);
    void place();

    ScreenshotThumbnails& m_thumbnails;
    Entry m_entry;
    QImage m_image;
    QPixmap m_scaled;
    quint64 m_generation = 0;
    // The generation a worker may still decode for; a tile that is hidden or
    // shows another file moves it on, so work queued for it is skipped.
    std::shared_ptr<std::atomic<quint64>> m_wanted = std::make_shared<std::atomic<quint64>>(0);
    bool m_loading = false;
    bool m_hovered = false;
    ClickTracker m_click;
    BusyIndicator* m_spinner;
    QWidget* m_controls;
    TileCheckbox* m_checkbox;
    TileCategoryBadge* m_badge;
    TileDeleteButton* m_delete;
    std::function<void()> m_onOpen;
    std::function<void()> m_onToggleSelect;
    std::function<void()> m_onDelete;
};

} // namespace kestrum
