#pragma once

#include "ScreenshotTileView.h"
#include "core/library/MasonryLayout.h"

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QSet>
#include <QSize>
#include <QUuid>
#include <functional>

namespace kestrum {

class ScreenshotThumbnails;
struct PromptItem;

// The screenshot section: three or four equal columns of tiles whose heights
// follow the images' aspect ratios, each screenshot going to the shortest
// column so far, in a vertical scroll area.
//
// Tiles exist only for the screenshots in view and a margin of one view
// height above and below; scrolling creates the ones coming into view and
// recycles the ones leaving it, so a library of thousands of screenshots
// decodes only what is looked at. The images' pixel sizes are read from their
// headers in the background (again whenever a screenshot is added or
// removed, not when they are only reordered); a tile that loads before that
// read is done reads its own header first and takes its shape at once. Until
// a size is known, and for files that cannot be read, a tile is 16:9.
//
// The set of picked screenshots belongs to the host: the grid shows it and
// asks for changes through onSelectionChanged.
class ScreenshotMasonryView : public QScrollArea {
    Q_OBJECT
public:
    struct Options {
        qreal spacing = 12;
        qreal horizontalPadding = 18;
        qreal verticalPadding = 18;
    };

    explicit ScreenshotMasonryView(QWidget* parent = nullptr);
    ScreenshotMasonryView(ScreenshotThumbnails& thumbnails, Options options, QWidget* parent = nullptr);
    ~ScreenshotMasonryView() override;

    // The screenshots to show, in display order.
    void setPrompts(const QList<PromptItem>& prompts);
    void setSelectedIDs(const QSet<QUuid>& ids);
    QSet<QUuid> selectedIDs() const { return m_selected; }

    void setOnOpen(std::function<void(const PromptItem&)> f) { m_onOpen = std::move(f); }
    void setOnDelete(std::function<void(const PromptItem&)> f) { m_onDelete = std::move(f); }
    // The host's set after a pick box was toggled.
    void setOnSelectionChanged(std::function<void(const QSet<QUuid>&)> f) { m_onSelectionChanged = std::move(f); }

    // Adds the id if absent, removes it if present, and hands the new set
    // to the host.
    void toggleSelection(const QUuid& id);

    const MasonryLayout& layoutGeometry() const { return m_layout; }
    // Known pixel sizes by prompt.
    const QHash<QUuid, QSize>& sizes() const { return m_sizes; }
    // Tiles that exist now (in view or in the margin).
    QList<ScreenshotTileView*> tiles() const;
    ScreenshotTileView* tileFor(const QUuid& id) const { return m_tiles.value(id); }
    // Tiles made since the grid was created (recycled ones are not counted again).
    int tilesCreated() const { return m_tilesCreated; }
    bool isLoadingSizes() const { return m_sizesLoading; }

signals:
    // After a size read finished and its map was applied.
    void sizesLoaded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Canvas;

    void relayout();
    void updateTiles();
    void startSizeRead();
    void applySizes(quint64 generation, QHash<QUuid, QSize> sizes);
    void learnSize(const QUuid& id, QSize size);
    ScreenshotTileView* takeTile();
    void wire(ScreenshotTileView* tile, qsizetype item);

    ScreenshotThumbnails& m_thumbnails;
    Options m_options;
    Canvas* m_canvas;
    QList<PromptItem> m_prompts;
    QHash<QUuid, qsizetype> m_indexOf;
    QSet<QUuid> m_keys;
    QHash<QUuid, QSize> m_sizes;
    MasonryLayout m_layout;
    QHash<QUuid, ScreenshotTileView*> m_tiles;
    QList<ScreenshotTileView*> m_spare;
    QSet<QUuid> m_selected;
    quint64 m_sizeGeneration = 0;
    bool m_sizesLoading = false;
    bool m_sizesWanted = false;
    int m_tilesCreated = 0;
    std::function<void(const PromptItem&)> m_onOpen;
    std::function<void(const PromptItem&)> m_onDelete;
    std::function<void(const QSet<QUuid>&)> m_onSelectionChanged;
};

} // namespace kestrum
