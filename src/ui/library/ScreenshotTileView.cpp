/*
 * Paints one screenshot tile and fetches its thumbnail on the background pool, with results coming
 * back to the main thread as queued calls. m_generation, used on the main thread, numbers the
 * requests, and the shared atomic m_wanted shows the newest number to the workers. Showing the
 * tile or giving it another file leads to request(), whose worker sends the header's size first
 * and the image second. deliverSize() and deliver() drop a result whose number is no longer
 * current, so moving the number on is how a request is cancelled.
 */
#include "ScreenshotTileView.h"

#include "BusyIndicator.h"
#include "TileCategoryBadge.h"
#include "TileCheckbox.h"
#include "TileDeleteButton.h"
#include "core/async/BackgroundPool.h"
#include "core/l10n/KestrumTheme.h"
#include "core/library/ScreenshotThumbnails.h"
#include "core/store/PromptItem.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

namespace {

constexpr int controlsPadding = 7;
constexpr int controlsSpacing = 6;

} // namespace

ScreenshotTileView::Entry ScreenshotTileView::Entry::fromPrompt(const PromptItem& prompt)
{
    return Entry{prompt.id, prompt.imageFilePath, prompt.category};
}

ScreenshotTileView::ScreenshotTileView(ScreenshotThumbnails& thumbnails, QWidget* parent)
    : QWidget(parent), m_thumbnails(thumbnails)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    m_spinner = new BusyIndicator(16, this);

    m_controls = new QWidget(this);
    auto* row = new QHBoxLayout(m_controls);
    // The badge carries its own shadow room; the row's padding makes up the rest.
    row->setContentsMargins(controlsPadding, controlsPadding - TileCategoryBadge::shadowRoom,
                            controlsPadding - TileCategoryBadge::shadowRoom, controlsPadding);
    row->setSpacing(controlsSpacing);
    m_checkbox = new TileCheckbox(m_controls);
    m_badge = new TileCategoryBadge(m_controls);
    m_delete = new TileDeleteButton(m_controls);
    row->addWidget(m_checkbox, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto* right = new QHBoxLayout;
    // The badge's own 3 pixel rim counts towards the gap: 6 - 3 = 3 here leaves 6 between the
    // capsule and the delete button.
    right->setSpacing(controlsSpacing - TileCategoryBadge::shadowRoom);
    right->addWidget(m_badge, 0, Qt::AlignVCenter);
    right->addWidget(m_delete, 0, Qt::AlignVCenter);
    row->addLayout(right);
    m_controls->hide();

    connect(m_checkbox, &QAbstractButton::clicked, this, [this] {
        // A copy of the handler is called, so a handler that replaces the stored one does not
        // destroy the function while it runs.
        if (auto f = m_onToggleSelect)
            f();
    });
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        if (auto f = m_onDelete)
            f();
    });
}

ScreenshotTileView::~ScreenshotTileView() = default;

void ScreenshotTileView::setEntry(const Entry& entry)
{
    // The category is left out, so a change of category alone updates the badge and keeps the
    // thumbnail.
    const bool sameFile = entry.id == m_entry.id && entry.imageFilePath == m_entry.imageFilePath;
    m_entry = entry;
    m_badge->setCategory(entry.category);
    // The badge may have a new fixed width, so the row is laid out again at once.
    m_controls->layout()->activate();
    if (!sameFile) {
        m_wanted->store(++m_generation); // a thumbnail on its way is for the old file
        // Without this, load() below would take the cancelled request for one still running and
        // return.
        m_loading = false;
        m_image = QImage();
        m_scaled = QPixmap();
        m_spinner->show();
        update();
        // A hidden tile waits for showEvent() to load.
        if (isVisible())
            load();
    } else if (!m_image.isNull() && isVisible()) {
        // The old image stays on screen while the file is checked again.
        request(true);
    }
}

void ScreenshotTileView::setPicked(bool picked)
{
    m_checkbox->setPicked(picked);
}

bool ScreenshotTileView::isPicked() const
{
    return m_checkbox->isPicked();
}

void ScreenshotTileView::load()
{
    if (!m_image.isNull() || m_loading)
        return;
    request(false);
}

// Takes the next number and queues the work. With m_generation at 4 the request becomes 5; if the
// tile is hidden before a worker starts, hideEvent() stores 6 and the worker returns at its first
// check. A refresh is dropped while a load is running, since that load reads the same file.
void ScreenshotTileView::request(bool refresh)
{
    if (!m_entry.imageFilePath || (refresh && m_loading))
        return;
    m_loading = true;
    const quint64 generation = ++m_generation;
    m_wanted->store(generation);
    // The tile may be destroyed while the worker runs, so the worker only carries this pointer and
    // the main thread tests and uses it.
    const QPointer<ScreenshotTileView> self(this);
    // Used by the worker without a guard, so the thumbnails object has to outlive the queued work.
    ScreenshotThumbnails* thumbnails = &m_thumbnails;
    const QString path = *m_entry.imageFilePath;
    (void)QtConcurrent::run(backgroundPool(), [self, generation, wanted = m_wanted, thumbnails, path]() mutable {
        // Scrolled away before a worker got to it: nothing to make.
        if (wanted->load() != generation)
            return;
        // The header first, so the grid gives the tile its shape before the
        // thumbnail is decoded, not after the whole section's sizes are read.
        if (const std::optional<QSize> size = thumbnails->pixelSize(path)) {
            // The application object is the receiver because it lives on the main thread and does
            // not depend on the tile's lifetime.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, size = *size] {
                    if (self)
                        self->deliverSize(generation, size);
                },
                Qt::QueuedConnection);
        }
        // Stays empty if the request was cancelled after the size was read; the delivery is still
        // posted and deliver() drops it by its number.
        std::optional<QImage> image;
        if (wanted->load() == generation)
            image = thumbnails->thumbnail(path);
        // Posted by the same thread to the same receiver as the size, so Qt runs the size delivery
        // first.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), generation, image = std::move(image)]() mutable {
                if (self)
                    self->deliver(generation, std::move(image));
            },
            Qt::QueuedConnection);
    });
}

void ScreenshotTileView::deliverSize(quint64 generation, QSize size)
{
    if (generation == m_generation)
        emit pixelSizeRead(size);
}

void ScreenshotTileView::deliver(quint64 generation, std::optional<QImage> image)
{
    // An outdated result must not touch m_loading, which may by now belong to a newer request.
    if (generation != m_generation)
        return;
    m_loading = false;
    if (!image) {
        // A refresh that failed keeps what is shown; a first load keeps the placeholder.
        return;
    }
    // Copies of one QImage share a cache key, so a refresh that returns the image already shown
    // ends here without a repaint or a signal.
    if (image->cacheKey() == m_image.cacheKey())
        return;
    m_image = *image;
    m_scaled = QPixmap();
    m_spinner->hide();
    update();
    emit imageLoaded();
}

void ScreenshotTileView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void ScreenshotTileView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Work not started yet is no longer wanted; the next showing asks again.
    if (m_loading) {
        m_wanted->store(++m_generation);
        m_loading = false;
    }
    // A tile hidden under the pointer must not come back with its controls open.
    setHovered(false);
}

void ScreenshotTileView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The cached pixmap was cut for the old size; paintEvent() makes a new one.
    m_scaled = QPixmap();
    place();
}

void ScreenshotTileView::place()
{
    // Centres the 16 pixel spinner: in a 200 by 120 tile it sits at (92, 52).
    m_spinner->setGeometry((width() - 16) / 2, (height() - 16) / 2, 16, 16);
    const int controlsHeight = m_controls->sizeHint().height();
    m_controls->setGeometry(0, 0, width(), controlsHeight);
}

void ScreenshotTileView::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_controls->setVisible(hovered);
    if (hovered)
        m_controls->raise();
}

void ScreenshotTileView::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void ScreenshotTileView::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void ScreenshotTileView::mousePressEvent(QMouseEvent* event)
{
    // A press the tracker does not take goes on to the base class, which lets it pass to the
    // parent.
    if (!m_click.press(event))
        QWidget::mousePressEvent(event);
}

void ScreenshotTileView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool taken = m_click.release(event, rect(), [this] {
        if (auto f = m_onOpen)
            f();
    });
    if (!taken)
        QWidget::mouseReleaseEvent(event);
}

void ScreenshotTileView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF area(rect());
    QPainterPath shape;
    shape.addRoundedRect(area, cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(shape);
    if (m_image.isNull()) {
        painter.fillRect(area, palette().color(QPalette::Base));
    } else {
        const qreal dpr = devicePixelRatioF();
        // The size in device pixels, at least 1 by 1 so that scaling has a valid target.
        const QSize target = (size() * dpr).expandedTo(QSize(1, 1));
        // The size is compared as well because the pixel ratio can change without a resize, as
        // when the window moves to another screen.
        if (m_scaled.isNull() || m_scaled.size() != target) {
            // The grid sizes tiles by the image's own ratio, so this fill
            // crops nothing but rounding.
            const QImage filled = m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            // Cuts the centre out of the covering image. For a target of 400 by 300, an 800 by 610
            // image scales to 400 by 305, and the copy starts at row 2.
            m_scaled = QPixmap::fromImage(filled.copy((filled.width() - target.width()) / 2,
                                                      (filled.height() - target.height()) / 2, target.width(),
                                                      target.height()));
            // Set after the cut, which works in device pixels; it makes the pixmap draw at the
            // tile's logical size.
            m_scaled.setDevicePixelRatio(dpr);
        }
        painter.drawPixmap(QPointF(0, 0), m_scaled);
    }
    painter.restore();
    painter.setPen(QPen(KestrumTheme::cardBorder(), 1.0));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel of inset keeps the whole 1 pixel line inside the widget, and the radius shrinks
    // by the same amount to stay parallel to the edge.
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
}

} // namespace kestrum
