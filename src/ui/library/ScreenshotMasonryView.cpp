/*
 * Scrolls a masonry grid of screenshots while keeping tile widgets only for those near the view.
 * New prompts, a resize, a show and newly learned image sizes lead to relayout, which computes the
 * rectangles, sizes the canvas and calls updateTiles; scrolling calls updateTiles alone. Entries
 * of m_layout are indexes into m_prompts, so after the list changes relayout must run before
 * updateTiles does. Image sizes come from a background read started once the grid is visible, or
 * from a single tile through learnSize. Tiles that leave the area wait in m_spare and are later
 * given to other prompts.
 */
#include "ScreenshotMasonryView.h"

#include "core/async/BackgroundPool.h"
#include "core/l10n/KestrumTheme.h"
#include "core/library/ScreenshotThumbnails.h"
#include "core/store/PromptItem.h"
#include "ui/theme/RoundedShadow.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

namespace {

// Hidden tiles kept for reuse while scrolling.
constexpr int spareLimit = 48;

} // namespace

// The scrolled content: as tall as the grid, painting the tiles' shadows
// underneath them (a tile cannot paint outside itself).
class ScreenshotMasonryView::Canvas : public QWidget {
public:
    explicit Canvas(ScreenshotMasonryView& grid) : QWidget(&grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Widens the repainted area so that a tile just outside it still contributes the part of
        // its shadow that falls inside. The extra 2 covers the downward offset of the larger
        // shadow.
        const int reach = RoundedShadow::spread(5) + 2;
        const QRectF area = QRectF(event->rect()).adjusted(-reach, -reach, reach, reach);
        const QColor contact = KestrumTheme::cardShadowContact().resolved(palette());
        const QColor lift = KestrumTheme::cardShadowFloat().resolved(palette());
        const auto& tiles = m_grid.m_layout.tiles();
        // Goes by the layout, not by the tile widgets, so a shadow is painted whether or not its
        // tile exists at the moment.
        for (qsizetype item : m_grid.m_layout.itemsIn(area)) {
            const QRectF rect = tiles[size_t(item)].rect;
            RoundedShadow::paint(painter, rect, ScreenshotTileView::cornerRadius, 1.5, QPointF(0, 0.5), contact);
            RoundedShadow::paint(painter, rect, ScreenshotTileView::cornerRadius, 5, QPointF(0, 2), lift);
        }
    }

private:
    ScreenshotMasonryView& m_grid;
};

ScreenshotMasonryView::ScreenshotMasonryView(QWidget* parent)
    : ScreenshotMasonryView(ScreenshotThumbnails::shared(), Options(), parent)
{
}

ScreenshotMasonryView::ScreenshotMasonryView(ScreenshotThumbnails& thumbnails, Options options, QWidget* parent)
    : QScrollArea(parent), m_thumbnails(thumbnails), m_options(options)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // relayout sets the canvas size itself; the scroll area must not stretch it to the viewport.
    setWidgetResizable(false);
    m_canvas = new Canvas(*this);
    m_canvas->setAutoFillBackground(false);
    setWidget(m_canvas);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateTiles(); });
}

ScreenshotMasonryView::~ScreenshotMasonryView() = default;

void ScreenshotMasonryView::setPrompts(const QList<PromptItem>& prompts)
{
    m_prompts = prompts;
    m_indexOf.clear();
    m_indexOf.reserve(prompts.size());
    QSet<QUuid> keys;
    keys.reserve(prompts.size());
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        m_indexOf.insert(prompts[i].id, i);
        keys.insert(prompts[i].id);
    }
    // A new set of screenshots reads sizes again; a new order does not.
    if (keys != m_keys) {
        m_keys = std::move(keys);
        m_sizesWanted = true;
        if (isVisible())
            startSizeRead();
    }
    // Tiles of prompts that are gone are recycled; the others follow their record.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!m_indexOf.contains(it.key())) {
            ScreenshotTileView* tile = it.value();
            tile->hide();
            m_spare.append(tile);
            it = m_tiles.erase(it);
        } else {
            // A kept tile may show a record that was edited under the same id, so it is given the
            // new one.
            it.value()->setEntry(ScreenshotTileView::Entry::fromPrompt(m_prompts[m_indexOf.value(it.key())]));
            ++it;
        }
    }
    relayout();
}

void ScreenshotMasonryView::setSelectedIDs(const QSet<QUuid>& ids)
{
    m_selected = ids;
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        it.value()->setPicked(m_selected.contains(it.key()));
}

void ScreenshotMasonryView::toggleSelection(const QUuid& id)
{
    QSet<QUuid> ids = m_selected;
    // remove returns false when the id was not selected, which is the case where it has to be
    // added.
    if (!ids.remove(id))
        ids.insert(id);
    setSelectedIDs(ids);
    // Told after the tiles are updated, and only for a toggle by the user; setSelectedIDs on its
    // own reports nothing.
    if (auto f = m_onSelectionChanged)
        f(ids);
}

QList<ScreenshotTileView*> ScreenshotMasonryView::tiles() const
{
    return m_tiles.values();
}

void ScreenshotMasonryView::relayout()
{
    QList<QSizeF> sizes;
    sizes.reserve(m_prompts.size());
    // An image whose size is not known yet contributes an invalid QSize, and the layout runs again
    // once sizes arrive.
    for (const PromptItem& prompt : std::as_const(m_prompts))
        sizes.append(QSizeF(m_sizes.value(prompt.id)));
    const int width = viewport()->width();
    // Replaced before the canvas is resized: the resize can move the scroll bar, and its
    // valueChanged runs updateTiles on whatever layout is stored.
    m_layout = MasonryLayout(sizes, width, m_options.spacing, m_options.horizontalPadding, m_options.verticalPadding);
    m_canvas->resize(width, int(std::ceil(m_layout.contentHeight())));
    updateTiles();
    // The shadows are painted at the layout's positions, so they must be redrawn even if the
    // canvas kept its size.
    m_canvas->update();
}

void ScreenshotMasonryView::updateTiles()
{
    const int top = verticalScrollBar()->value();
    const int view = viewport()->height();
    // What is in view, and one view height above and below it.
    const QRectF area(0, top - view, m_canvas->width(), 3.0 * view);
    const QList<qsizetype> items = m_layout.itemsIn(area);

    QSet<QUuid> wanted;
    wanted.reserve(items.size());
    for (qsizetype item : items)
        wanted.insert(m_prompts[item].id);
    // Tiles are released before new ones are taken, so the loop below can reuse those that just
    // scrolled out of the area.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!wanted.contains(it.key())) {
            it.value()->hide();
            m_spare.append(it.value());
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    // Trims the reserve after a large release. deleteLater lets a tile finish an event it may
    // still be handling.
    while (m_spare.size() > spareLimit)
        m_spare.takeLast()->deleteLater();

    const auto& geometry = m_layout.tiles();
    for (qsizetype item : items) {
        const PromptItem& prompt = m_prompts[item];
        ScreenshotTileView* tile = m_tiles.value(prompt.id);
        if (!tile) {
            tile = takeTile();
            tile->setEntry(ScreenshotTileView::Entry::fromPrompt(prompt));
            m_tiles.insert(prompt.id, tile);
            // A reused tile still carries the callbacks of its previous prompt until they are
            // replaced here.
            wire(tile, item);
        }
        tile->setPicked(m_selected.contains(prompt.id));
        tile->setGeometry(geometry[size_t(item)].rect.toRect());
        if (!tile->isVisible())
            tile->show();
    }
}

ScreenshotTileView* ScreenshotMasonryView::takeTile()
{
    if (!m_spare.isEmpty())
        return m_spare.takeLast();
    ++m_tilesCreated;
    auto* tile = new ScreenshotTileView(m_thumbnails, m_canvas);
    tile->hide();
    // Connected once per widget and kept through reuse, so the id is read from the tile's entry
    // when the signal arrives instead of being captured.
    connect(tile, &ScreenshotTileView::pixelSizeRead, this,
            [this, tile](QSize size) { learnSize(tile->entry().id, size); });
    return tile;
}

void ScreenshotMasonryView::wire(ScreenshotTileView* tile, qsizetype item)
{
    const QUuid id = m_prompts[item].id;
    // The prompt is looked up when the action happens (the list may have
    // changed), and copied, since the host may replace the list in response.
    tile->setOnOpen([this, id] {
        // An id that has left the list gives -1, and the action is then dropped.
        const qsizetype i = m_indexOf.value(id, -1);
        if (auto f = m_onOpen; f && i >= 0) {
            const PromptItem prompt = m_prompts[i];
            f(prompt);
        }
    });
    tile->setOnDelete([this, id] {
        const qsizetype i = m_indexOf.value(id, -1);
        if (auto f = m_onDelete; f && i >= 0) {
            const PromptItem prompt = m_prompts[i];
            f(prompt);
        }
    });
    tile->setOnToggleSelect([this, id] { toggleSelection(id); });
}

void ScreenshotMasonryView::startSizeRead()
{
    m_sizesWanted = false;
    QList<QPair<QUuid, QString>> files;
    files.reserve(m_prompts.size());
    for (const PromptItem& prompt : std::as_const(m_prompts)) {
        if (prompt.imageFilePath)
            files.append({prompt.id, *prompt.imageFilePath});
    }
    m_sizesLoading = true;
    const quint64 generation = ++m_sizeGeneration;
    const QPointer<ScreenshotMasonryView> self(this);
    // The worker uses this raw pointer, so the thumbnails object given to the constructor must
    // outlive a running read. The grid itself may go earlier: self is checked on the main thread
    // before use.
    ScreenshotThumbnails* thumbnails = &m_thumbnails;
    (void)QtConcurrent::run(backgroundPool(), [self, generation, thumbnails, files = std::move(files)]() mutable {
        QHash<QUuid, QSize> sizes;
        sizes.reserve(files.size());
        for (const auto& [id, path] : files) {
            // A file whose size cannot be read is left out, so its prompt stays without a known
            // size.
            if (const std::optional<QSize> size = thumbnails->pixelSize(path))
                sizes.insert(id, *size);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), generation, sizes = std::move(sizes)]() mutable {
                if (self)
                    self->applySizes(generation, std::move(sizes));
            },
            Qt::QueuedConnection);
    });
}

void ScreenshotMasonryView::learnSize(const QUuid& id, QSize size)
{
    // A tile read its image's header before the section's sizes arrived (or
    // its file changed since): it takes its own shape before it draws.
    if (!m_indexOf.contains(id) || size.isEmpty() || m_sizes.value(id) == size)
        return;
    m_sizes.insert(id, size);
    relayout();
}

void ScreenshotMasonryView::applySizes(quint64 generation, QHash<QUuid, QSize> sizes)
{
    // Only the read for the latest set of screenshots stays.
    if (generation != m_sizeGeneration)
        return;
    m_sizesLoading = false;
    // The map is replaced whole, not merged, so entries for prompts outside this read do not pile
    // up.
    m_sizes = std::move(sizes);
    relayout();
    emit sizesLoaded();
}

void ScreenshotMasonryView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The column geometry depends on the viewport's width and the set of live tiles on its height,
    // so either change needs a new pass.
    relayout();
}

void ScreenshotMasonryView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (m_sizesWanted)
        startSizeRead();
    relayout();
}

} // namespace kestrum
