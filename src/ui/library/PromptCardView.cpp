/*
 * Shows one prompt as a card and keeps its widgets, its record and the file content read for it in
 * step. build creates the parts and ends in applyData, which fills in the record's fields and then
 * calls applyContent for text and picture. loadContent sends the read to a background pool; the
 * result comes back to the main thread through deliver, which drops it unless m_generation still
 * holds the number that load began with. setData chooses between rebuilding, refilling and
 * reloading. User actions run the other way, from the parts through handlers to the callbacks in
 * m_actions.
 */
#include "PromptCardView.h"

#include "CardActionButton.h"
#include "CardCategoryHeader.h"
#include "CardImageView.h"
#include "CardMetadataChip.h"
#include "CardPreviewArea.h"
#include "CardTagRow.h"
#include "CardToolbarIconButton.h"
#include "ElidedLabel.h"
#include "PlainText.h"
#include "PromptCardControls.h"
#include "PromptCardLayouts.h"
#include "StarRatingView.h"
#include "core/async/BackgroundPool.h"
#include "core/l10n/ColorVersion.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/library/CardTagOrder.h"
#include "core/library/PromptCardText.h"
#include "core/settings/UserDefaults.h"
#include "core/store/FileStorageManager.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/RoundedShadow.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

namespace {

constexpr qreal cornerRadius = 16;

// Fill and border both take their rectangle from here, so their edges coincide. With margins of 6,
// 4, 6 and 8, a card of 212 x 112 has its surface at (6, 4), 200 x 100 in size.
QRectF surfaceRect(const QWidget& card)
{
    return QRectF(card.rect()).marginsRemoved(QMarginsF(PromptCardView::shadowMargins()));
}

// The border lies over everything the layout puts on the surface, pictures
// included, so it is drawn by a transparent sheet on top.
class CardBorder : public QWidget {
public:
    explicit CardBorder(QWidget* card) : QWidget(card)
    {
        // The sheet covers the whole card, so without this it would take the clicks meant for the
        // controls under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        RoundedPanel::paint(painter, surfaceRect(*parentWidget()), cornerRadius, Qt::transparent,
                            KestrumTheme::cardBorder());
    }
};

// Nested box layouts keep the heights they computed for a width until the
// next layout pass; a part that changed height (the text arrived, the tag line
// came or went) must not leave the card answering heightForWidth with old sums.
void invalidateTree(QLayout* layout)
{
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* child = layout->itemAt(i)->layout())
            invalidateTree(child);
    }
}

// The default loader. loadContent calls it on a pool thread, so it works from its arguments and
// the shared file store and never touches the card.
PromptCardContent readThroughSharedStore(const std::optional<QString>& textPath,
                                         const std::optional<QString>& imagePath)
{
    return PromptCardContent::load(FileStorageManager::shared(), textPath, imagePath);
}

} // namespace

PromptCardView::PromptCardView(const PromptCardData& data, AppLanguage language, PromptDisplayMode mode,
                               PromptCardActions actions, const std::optional<QString>& activeTag, QWidget* parent)
    : QWidget(parent), m_data(data), m_language(language), m_mode(mode), m_actions(std::move(actions)),
      m_activeTag(activeTag), m_loader(readThroughSharedStore), m_layout(promptCardLayout(mode, data.captureType))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(shadowMargins());
    m_root->setSpacing(0);
    // Needs m_root and m_layout, so it comes after both. No file is read yet: the first load waits
    // for showEvent or an explicit loadContent.
    build();
    connect(&UserDefaults::shared(), &UserDefaults::changed, this, [this](const QStringList& keys) {
        if (keys.contains(ColorVersion::defaultsKey()))
            refreshColors();
    });
}

PromptCardView::~PromptCardView() = default;

QMargins PromptCardView::shadowMargins()
{
    // The bottom has 4 more than the top, in step with the 2 px by which paintEvent drops the wide
    // shadow.
    return QMargins(6, 4, 6, 8);
}

void PromptCardView::build()
{
    m_parts = PromptCardLayouts::build(m_layout, this, m_root, m_language, handlers());
    if (!m_border)
        m_border = new CardBorder(this);
    m_border->setGeometry(rect());
    // New children stack above older ones, so after a rebuild the border, which is kept, would
    // otherwise lie under the new parts.
    m_border->raise();
    applyData();
}

// The lambdas read m_actions when they run, not when they are made, so callbacks replaced through
// setActions take effect without a rebuild.
PromptCardHandlers PromptCardView::handlers()
{
    // Each takes a copy of the callback before calling it: the callback may
    // delete this card.
    PromptCardHandlers h;
    h.open = [this] {
        if (auto f = m_actions.onOpen)
            f();
    };
    h.copy = [this] {
        auto f = m_actions.onCopy;
        return f ? f() : true;
    };
    h.favorite = [this] {
        if (auto f = m_actions.onFavorite)
            f();
    };
    h.archive = [this] {
        if (auto f = m_actions.onArchive)
            f();
    };
    h.askDelete = [this] { askDelete(); };
    h.rate = [this](int rating) {
        if (auto f = m_actions.onRatingChanged)
            f(rating);
    };
    h.selectTag = [this](const QString& name) {
        if (auto f = m_actions.onTagSelected)
            f(name);
    };
    return h;
}

void PromptCardView::setData(const PromptCardData& data, std::optional<PromptCardContent> known)
{
    // Must be compared before m_data is overwritten below.
    const bool otherFiles = data.textFilePath != m_data.textFilePath || data.imageFilePath != m_data.imageFilePath;
    const PromptCardLayout layout = promptCardLayout(m_mode, data.captureType);
    m_data = data;
    if (layout != m_layout) {
        // Another capture type: another layout. Old parts go after the
        // current event, in case one of them is what triggered this.
        m_layout = layout;
        // Deleting layout items, nested layouts included, leaves their widgets alive as children
        // of the card. The loop below retires those, sparing the border and an open delete
        // confirmation.
        while (QLayoutItem* item = m_root->takeAt(0))
            delete item;
        for (QObject* child : children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && widget != m_border && widget != m_confirmation) {
                widget->hide();
                widget->deleteLater();
            }
        }
        build();
    } else {
        applyData();
    }

    // Known content never replaces content already held for the same files; that case goes to the
    // revision check instead.
    const bool useKnown = known && covers(*known) && (otherFiles || !m_content);
    if (otherFiles || useKnown) {
        ++m_generation; // whatever is on its way is for the old files
        m_loading = false;
        m_stale = false;
        m_content.reset();
        if (useKnown)
            m_content = std::move(*known);
        // Runs while m_loading is still false, so without known content the old picture is cleared
        // and the preview shows its spinner. With known content the loadContent below returns at
        // once.
        applyContent();
        if (isVisible())
            loadContent();
    } else {
        reloadIfFilesChanged();
    }
}

bool PromptCardView::covers(const PromptCardContent& content) const
{
    // Content of only some files would stop the load of the others.
    const bool any = m_data.textFilePath || m_data.imageFilePath;
    // A prompt with both paths is not covered by content holding text alone. A prompt with no
    // paths is never covered.
    return any && (!m_data.textFilePath || content.text) && (!m_data.imageFilePath || content.image);
}

void PromptCardView::reloadIfFilesChanged()
{
    // Without content there is no revision to compare, and a load under way will replace the
    // content anyway.
    if (!m_content || m_loading || !filesChanged())
        return;
    // Whoever rewrote the file may not have told the file store: drop its
    // copies. The old content stays on show until the new one arrives.
    if (m_data.textFilePath)
        FileStorageManager::shared().removeCachedText(*m_data.textFilePath);
    if (m_data.imageFilePath)
        FileStorageManager::shared().removeCachedImage(*m_data.imageFilePath);
    // Lets loadContent past its check while m_content stays in place. On a hidden card the flag
    // waits for the next showEvent.
    m_stale = true;
    if (isVisible())
        loadContent();
}

void PromptCardView::setActiveTag(const std::optional<QString>& activeTag)
{
    m_activeTag = activeTag;
    applyData();
}

void PromptCardView::applyData()
{
    const PromptCardParts& p = m_parts;
    if (p.header)
        p.header->setCategory(m_data.category, m_language);
    if (p.rating)
        p.rating->setRating(m_data.rating);
    if (p.tags) {
        p.tags->setTags(CardTagOrder::withActiveFirst(m_data.tags, m_activeTag), m_data.tagColorHex);
        // The comfortable tag line exists only for prompts with tags.
        if (!isCompactLayout(m_layout))
            p.tags->setVisible(!m_data.tags.isEmpty());
    }
    PromptCardControls::showFavorite(p.favorite, m_data.isFavorite, m_language);
    PromptCardControls::showArchived(p.archive, m_data.isArchived, m_language);
    PromptCardControls::showFavorite(p.favoriteSquare, m_data.isFavorite, m_language);
    if (p.date)
        p.date->setText(PromptCardText::dateText(m_data.createdAt));
    if (p.sourceChip)
        p.sourceChip->setText(PromptCardText::sourceName(m_data.sourceApp, m_language));
    // After a rebuild the preview and image parts are new and empty, so content already held has
    // to be put into them again.
    applyContent();
}

void PromptCardView::applyContent()
{
    if (CardPreviewArea* preview = m_parts.preview) {
        // No content means the spinner, even before a load has started. Content without text shows
        // as unavailable, but not during a reload, when the preview is left as it is.
        if (!m_content) {
            preview->showLoading();
        } else if (m_content->text) {
            if (isCompactLayout(m_layout))
                preview->showText(PromptCardText::textPreview(m_content->text),
                                  PromptCardText::compactPreviewBaseSize(*m_content->text));
            else
                preview->showText(PromptCardText::comfortableTextPreviewValue(m_content->text), 13);
        } else if (!m_loading) {
            preview->showUnavailable(L10n::text(QStringLiteral("promptTextUnavailable"), m_language));
        }
    }
    if (CardImageView* image = m_parts.image) {
        if (m_content && m_content->image)
            image->setImage(*m_content->image);
        else if (!m_loading)
            image->clearImage();
    }
    // The cached sums must go before updateGeometry makes the parent ask for the card's size
    // again.
    invalidateTree(m_root);
    updateGeometry();
}

void PromptCardView::refreshColors()
{
    if (m_parts.header)
        m_parts.header->setCategory(m_data.category, m_language);
    if (m_parts.tags)
        m_parts.tags->refreshColors();
    update();
}

bool PromptCardView::filesChanged() const
{
    // Compares the revisions recorded with the content against the files as they are now; a path
    // the prompt lacks is skipped.
    if (!m_content)
        return false;
    if (m_data.textFilePath && FileRevision::of(*m_data.textFilePath) != m_content->textRevision)
        return true;
    return m_data.imageFilePath && FileRevision::of(*m_data.imageFilePath) != m_content->imageRevision;
}

void PromptCardView::loadContent()
{
    if (m_loading)
        return;
    // Content with neither text nor picture does not count as loaded, so a failed read is tried
    // again the next time the card is shown.
    if (m_content && !m_stale && (m_content->text || m_content->image))
        return;
    m_loading = true;
    const quint64 generation = ++m_generation;
    // The worker gets copies of all it needs and only passes this pointer along. The result is
    // posted to the application object, because the card itself may be gone by then.
    const QPointer<PromptCardView> self(this);
    ContentLoader loader = m_loader;
    const std::optional<QString> textPath = m_data.textFilePath;
    const std::optional<QString> imagePath = m_data.imageFilePath;
    (void)QtConcurrent::run(backgroundPool(), [self, generation, loader, textPath, imagePath]() mutable {
        // An empty loader yields empty content, which still goes through deliver and so ends the
        // loading state.
        PromptCardContent content = loader ? loader(textPath, imagePath) : PromptCardContent();
        // Only the main thread looks at the card, and only if it still exists.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), generation, content = std::move(content)]() mutable {
                if (self)
                    self->deliver(generation, std::move(content));
            },
            Qt::QueuedConnection);
    });
}

void PromptCardView::deliver(quint64 generation, PromptCardContent content)
{
    // If load 4 is running when setData raises the number to 5, result 4 is dropped here.
    // m_loading is left alone, since it no longer speaks for that load.
    if (generation != m_generation)
        return;
    m_loading = false;
    m_stale = false;
    m_content = std::move(content);
    applyContent();
    emit contentLoaded();
}

void PromptCardView::askDelete()
{
    // The box deletes itself on close, which clears this pointer, so a later request builds a new
    // one.
    if (m_confirmation) {
        m_confirmation->raise();
        return;
    }
    const QString title = L10n::text(QStringLiteral("deleteConfirmationTitle"), m_language);
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(title);
    box->setText(title);
    PlainText::setInformativeText(*box, L10n::text(QStringLiteral("deleteConfirmationMessage"), m_language));
    QPushButton* remove = box->addButton(L10n::text(QStringLiteral("delete"), m_language), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(L10n::text(QStringLiteral("cancel"), m_language), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so neither Enter nor Esc on the fresh
    // dialog deletes the prompt.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        // finished comes for every way of closing the box; only a click on the delete button goes
        // further.
        if (box->clickedButton() != remove)
            return;
        if (auto f = m_actions.onDelete)
            f();
    });
    m_confirmation = box;
    // open returns at once instead of running a nested event loop, so the answer arrives through
    // the connection above.
    box->open();
}

void PromptCardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The check comes first so that a rewritten file marks the content stale before loadContent
    // decides. If the check already started a load, the second call returns on m_loading.
    reloadIfFilesChanged();
    loadContent();
}

void PromptCardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The border is in no layout, so it has to follow the card's size by hand.
    if (m_border)
        m_border->setGeometry(rect());
}

void PromptCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF surface = surfaceRect(*this);
    const QColor fill = KestrumTheme::cardSurface().resolved(palette());
    const bool opaque = fill.alpha() == 255;
    // Both shadows go down before the fill, which then covers the part of them that lies under the
    // surface.
    RoundedShadow::paint(painter, surface, cornerRadius, 5, QPointF(0, 2),
                         KestrumTheme::cardShadowFloat().resolved(palette()), opaque);
    RoundedShadow::paint(painter, surface, cornerRadius, 1.5, QPointF(0, 0.5),
                         KestrumTheme::cardShadowContact().resolved(palette()), opaque);
    QPainterPath shape;
    shape.addRoundedRect(surface, cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);
}

} // namespace kestrum
