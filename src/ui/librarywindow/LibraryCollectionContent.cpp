/*
 * Shows what a LibraryWindowModel currently lists as one page of a stack: an empty state,
 * screenshot tiles, a single grid, sections by capture type, or a busy indicator. The constructor
 * builds all the pages once, and refresh reads the model, fills the page that fits and makes it
 * current. Positions from the model are turned into ids before they reach a grid, and the grids
 * get callbacks that fetch a prompt, its text and its actions by id. Clicks go straight to the
 * model, so nothing here changes the list itself; refresh has to be called for a change to show.
 */
#include "LibraryCollectionContent.h"

#include "HotkeyHintView.h"

#include "PromptSectionHeader.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/library/PromptCardContent.h"
#include "core/librarywindow/PromptGridLayout.h"
#include "core/markdown/TextStyle.h"
#include "ui/library/BusyIndicator.h"
#include "ui/library/ScreenshotMasonryView.h"
#include "ui/library/SymbolView.h"
#include "ui/theme/RuleLine.h"
#include "ui/theme/SymbolIcon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrum {

namespace {

// The vertical bar is always on so that the viewport keeps its width when the content outgrows it;
// a bar that came and went would change the width the cards are laid out in. The body is resized
// to the viewport, so no horizontal bar is needed.
QScrollArea* makeScroller(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// A rounded box holding a hot-key hint.
QFrame* makeEmptyBox(QWidget* parent, HotkeyHintView** hint)
{
    auto* box = new QFrame(parent);
    // The style sheet selects by this name, so the background and the rounding stay off the
    // widgets inside the box.
    box->setObjectName(QStringLiteral("emptyBox"));
    box->setMinimumHeight(64);
    box->setStyleSheet(QStringLiteral("#emptyBox { background: rgba(0,0,0,15); border-radius: 12px; }"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(14, 8, 14, 8);
    *hint = new HotkeyHintView(textStyleFont(TextStyle::callout), box);
    layout->addWidget(*hint, 0, Qt::AlignVCenter);
    return box;
}

QPushButton* makeTeaserButton(const QString& symbol, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    QFont caption = textStyleFont(TextStyle::caption);
    caption.setWeight(QFont::DemiBold);
    b->setFont(caption);
    b->setFixedHeight(34);
    // The same colour as the label's in the style sheet below (alpha 178 of 255, about 70
    // percent): change both together.
    b->setIcon(SymbolIcon::icon(symbol, QColor(0, 0, 0, 178)));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,10); border: 1px solid rgba(0,0,0,30);"
                                    " border-radius: 8px; padding: 0 12px; color: rgba(0,0,0,178); }"
                                    "QPushButton:hover { background: rgba(0,0,0,20); }"));
    return b;
}

// The locale groups the digits: in English 1234 becomes "1,234", a space and the "itemsCount"
// text. Only exactly 1 takes "itemCount"; 0 takes the other.
QString itemsText(qsizetype n, AppLanguage language)
{
    const QLocale locale(language == AppLanguage::ru ? QStringLiteral("ru_RU") : QStringLiteral("en_US"));
    const QString noun = L10n::text(n == 1 ? QStringLiteral("itemCount") : QStringLiteral("itemsCount"), language);
    return locale.toString(qlonglong(n)) + QLatin1Char(' ') + noun;
}

} // namespace

// The order of the addWidget calls is the order of the pages, and refresh picks a page by its Page
// value as an index. A page added in between shifts all those after it, so the enum has to change
// along with it. The model is kept by reference and must outlive this widget and its cards.
LibraryCollectionContent::LibraryCollectionContent(LibraryWindowModel& model, QWidget* parent)
    : QStackedWidget(parent)
    , m_model(model)
{
    // Empty state.
    auto* empty = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(14);
    emptyColumn->addStretch(1);
    auto* disc = new QWidget(empty);
    disc->setObjectName(QStringLiteral("emptyDisc"));
    disc->setAttribute(Qt::WA_StyledBackground);
    disc->setFixedSize(88, 88);
    // The radius is half of the fixed side of 88, which makes the square a disc.
    disc->setStyleSheet(QStringLiteral("#emptyDisc { background: rgba(0,0,0,13); border-radius: 44px; }"));
    auto* discLayout = new QVBoxLayout(disc);
    m_emptySymbol = new SymbolView(QStringLiteral("doc.text.magnifyingglass"), 36, QColor(0, 0, 0, 89), disc);
    discLayout->addWidget(m_emptySymbol, 0, Qt::AlignCenter);
    emptyColumn->addWidget(disc, 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(empty);
    m_emptyTitle->setTextFormat(Qt::PlainText);
    QFont title2 = textStyleFont(TextStyle::title2);
    title2.setWeight(QFont::DemiBold);
    m_emptyTitle->setFont(title2);
    emptyColumn->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptyHint = new HotkeyHintView(textStyleFont(TextStyle::caption), empty);
    emptyColumn->addWidget(m_emptyHint);
    emptyColumn->addStretch(1);
    addWidget(empty);

    // Screenshots.
    m_masonry = new ScreenshotMasonryView(this);
    // These callbacks use nothing but ids, because the tiles that refresh makes hold only an id, a
    // category and an image path.
    m_masonry->setOnOpen([this](const PromptItem& p) { m_model.open(p.id); });
    m_masonry->setOnDelete([this](const PromptItem& p) { m_model.deletePrompts({p.id}); });
    m_masonry->setOnSelectionChanged([this](const QSet<QUuid>& ids) { m_model.setSelectedScreenshotIDs(ids); });
    addWidget(m_masonry);

    // One grid.
    m_singleScroll = makeScroller(this);
    // Created without a parent: setWidget below hands it to the scroll area, which then owns it.
    auto* singleBody = new QWidget;
    auto* singleLayout = new QVBoxLayout(singleBody);
    singleLayout->setContentsMargins(18, 18, 18, 18);
    m_single = new PromptGridView(m_singleScroll, singleBody);
    singleLayout->addWidget(m_single);
    // Takes up the height left over, so a grid shorter than the viewport stays at the top.
    singleLayout->addStretch(1);
    m_singleScroll->setWidget(singleBody);
    addWidget(m_singleScroll);

    // Sections.
    m_sectionedScroll = makeScroller(this);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(24);

    // Builds a header, a grid and, if asked for, an empty box in one holder, and stores the
    // widgets in the members passed by reference. The holder is the header's parent, through which
    // refresh hides a whole section.
    auto section = [&](PromptSectionHeader*& header, PromptGridView*& grid, QFrame** emptyBox, HotkeyHintView** hint,
                       const QString& symbol) {
        auto* holder = new QWidget(body);
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(12);
        header = new PromptSectionHeader(symbol, holder);
        l->addWidget(header);
        grid = new PromptGridView(m_sectionedScroll, holder);
        l->addWidget(grid);
        // Without a box there is no hint either, so `hint` may be null only when `emptyBox` is.
        if (emptyBox) {
            *emptyBox = makeEmptyBox(holder, hint);
            l->addWidget(*emptyBox);
        }
        return holder;
    };
    column->addWidget(section(m_textHeader, m_textGrid, &m_textEmpty, &m_textHint, QStringLiteral("doc.text.fill")));

    m_paging = new QWidget(body);
    auto* pagingColumn = new QVBoxLayout(m_paging);
    pagingColumn->setContentsMargins(0, 0, 0, 0);
    pagingColumn->setSpacing(12);
    auto* line = RuleLine::divider(Qt::Horizontal, m_paging);
    pagingColumn->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_more = makeTeaserButton(QStringLiteral("plus"), m_paging);
    m_all = makeTeaserButton(QStringLiteral("arrow.down.to.line.compact"), m_paging);
    buttons->addWidget(m_more);
    buttons->addWidget(m_all);
    buttons->addStretch(1);
    pagingColumn->addLayout(buttons);
    connect(m_more, &QPushButton::clicked, &m_model, &LibraryWindowModel::showMore);
    connect(m_all, &QPushButton::clicked, &m_model, &LibraryWindowModel::showAll);
    column->addWidget(m_paging);

    column->addWidget(section(m_photoHeader, m_photoGrid, &m_photoEmpty, &m_photoHint, QStringLiteral("photo.fill")));
    // No empty box here: refresh hides this section altogether when it has no screenshots.
    QWidget* shots = section(m_shotHeader, m_shotGrid, nullptr, nullptr, QStringLiteral("photo"));
    shots->setObjectName(QStringLiteral("screenshotSection"));
    column->addWidget(shots);
    column->addStretch(1);
    m_sectionedScroll->setWidget(body);
    addWidget(m_sectionedScroll);

    // The first read of a large library.
    auto* loading = new QWidget(this);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new BusyIndicator(16, loading), 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    addWidget(loading);
}

// Binds a card's actions to the prompt's id, its type and the model. They are copied into the
// callbacks because these run on a later click, when `data` may be gone.
PromptCardActions LibraryCollectionContent::actionsFor(const PromptCardData& data)
{
    const QUuid id = data.id;
    const PromptCaptureType type = data.captureType;
    LibraryWindowModel* model = &m_model;
    PromptCardActions a;
    a.onOpen = [model, id] { model->open(id); };
    a.onCopy = [model, id] { return model->copy(id); };
    a.onFavorite = [model, id] { model->toggleFavorite(id); };
    a.onDelete = [model, id] { model->deletePrompts({id}); };
    a.onRatingChanged = [model, id](int rating) { model->setRating(id, rating); };
    a.onArchive = [model, id] { model->toggleArchive(id); };
    a.onTagSelected = [model, type](const QString& tag) { model->selectTag(tag, type); };
    return a;
}

// Turns positions into ids, keeping their order: {4, 0} gives the id of row 4, then that of row 0.
// While there is a first page, positions count its rows, otherwise the rows of the whole library.
// They must therefore come from the same state of the model and lie within its rows.
QList<QUuid> LibraryCollectionContent::idsOf(const QList<qsizetype>& positions)
{
    QList<QUuid> ids;
    ids.reserve(positions.size());
    if (const LibraryFirstPage* page = m_model.firstPage()) {
        for (qsizetype i : positions)
            ids.append(page->rows[i].id);
        return ids;
    }
    const QList<QUuid>& byPosition = m_model.rowKeys().ids();
    for (qsizetype i : positions)
        ids.append(byPosition[i]);
    return ids;
}

void LibraryCollectionContent::fillViewsNow()
{
    // In the order they are stacked: a grid above another moves it.
    for (PromptGridView* grid : {m_single, m_textGrid, m_photoGrid, m_shotGrid})
        grid->fillViewNow();
}

// Guesses a card's height from texts the model already holds, so that a long list can be laid out
// without reading a file. The record is looked up in the first page while there is one, otherwise
// among all records. With no text at hand the guess rests on the capture type and an empty text.
int LibraryCollectionContent::estimatedHeight(const QUuid& id) const
{
    const LibraryFirstPage* page = m_model.firstPage();
    const LibraryRecord* r = nullptr;
    if (page) {
        // While there is a first page the full records are not consulted, even if the id is
        // missing from the page.
        if (const auto at = page->positions.constFind(id); at != page->positions.cend())
            r = &page->rows[*at];
    } else if (const std::optional<qsizetype> at = m_model.positionOf(id)) {
        r = &m_model.records()[*at];
    }
    if (!r) // gone since the list was made: the next refresh places the cards again
        return PromptGridLayout::estimatedComfortableHeight({}, PromptCaptureType::text);
    // An id the index does not hold gives an empty string, which leads to the first page's texts
    // below.
    QString text = m_model.textIndex().value(id);
    // Before the text index: the texts read with the first page, so the
    // columns do not change when the index comes. Only text prompts are
    // read with it; the others are not looked up (thousands of paths).
    const auto& firstContents = m_model.firstContents();
    if (text.isEmpty() && r->captureType == PromptCaptureType::text && !firstContents.isEmpty() && r->textFilePath)
        text = firstContents.value(*r->textFilePath).text.value_or(QString());
    return PromptGridLayout::estimatedComfortableHeight(text, r->captureType);
}

// Hands a grid the list to show and the callbacks to make its cards with. The loader, the known
// texts and the data stamp are set before the items, so they are in place when the new list
// arrives. The callbacks are kept beyond this call, so they capture pointers and copies and never
// a local by reference.
void LibraryCollectionContent::fillGrid(PromptGridView* grid, const QList<qsizetype>& positions, PromptDisplayMode mode)
{
    const LibrarySelection& s = m_model.selection();
    std::optional<QString> activeTag;
    // Any other kind of selection leaves the tag unset.
    if (s.kind() == LibrarySelection::Kind::tag)
        activeTag = s.name();
    const AppLanguage language = m_model.language();
    LibraryWindowModel* model = &m_model;
    FileStorageManager* files = &m_model.files();
    grid->setContentLoader([files](const std::optional<QString>& text, const std::optional<QString>& image) {
        return PromptCardContent::load(*files, text, image);
    });
    // The text index holds each prompt's text as read at a revision: while
    // the file is still at it, a card shows the text without reading it.
    grid->setKnownContent([model](const PromptCardData& d) -> std::optional<PromptCardContent> {
        // Only prompts without an image can be answered from the index, which has the text and
        // nothing of an image.
        if (!d.textFilePath || d.imageFilePath)
            return std::nullopt;
        // Read with the first page, while the file is still at it.
        const auto first = model->firstContents().constFind(*d.textFilePath);
        // The file's revision now is compared with the one the text was read at, so a file changed
        // since then does not show its old text.
        if (first != model->firstContents().cend() && FileRevision::of(*d.textFilePath) == first->textRevision)
            return *first;
        const auto text = model->textIndex().constFind(d.id);
        const auto revision = model->textRevisions().constFind(d.id);
        // An empty text or a missing revision proves nothing about the file, so it counts as
        // unknown. If the index read the file at one revision and the file is now at another, the
        // answer is again nothing.
        if (text == model->textIndex().cend() || text->isEmpty() || revision == model->textRevisions().cend()
            || revision->isNull() || FileRevision::of(*d.textFilePath) != *revision)
            return std::nullopt;
        PromptCardContent content;
        content.text = *text;
        content.textRevision = *revision;
        return content;
    });
    grid->setDataStamp(dataStamp());
    grid->setItems(
        idsOf(positions), mode, language, activeTag, [this](const QUuid& id) { return estimatedHeight(id); },
        [model, language](const QUuid& id) {
            // Read when the card is made: only cards in view need the whole prompt.
            const std::optional<PromptItem> prompt = model->shows(id) ? model->prompt(id) : std::nullopt;
            // A prompt deleted after the list was made gives an empty card instead of an access to
            // a missing value.
            return prompt ? PromptCardData::fromPrompt(*prompt, language) : PromptCardData{};
        },
        [this](const PromptCardData& d) { return actionsFor(d); });
}

// Returns a number that rises when the rows changed in a way the model cannot pin to single
// prompts. Say the stamp is 7: if the model names the changed prompts, the grids forget just those
// and the stamp stays 7; if it cannot, the stamp becomes 8. Several grids may ask during one
// refresh; the first call after a change does the work, and later ones find m_stampedRows up to
// date.
quint64 LibraryCollectionContent::dataStamp()
{
    if (m_model.rowsVersion() != m_stampedRows) {
        // Rows changed in place (a rename, a delete, a favourite): only the
        // cards of those prompts read them again, the others stay as drawn.
        if (const std::optional<QSet<QUuid>> changed = m_model.rowsChangedSince(m_stampedRows)) {
            // All four grids are told, not just the one being filled: m_stampedRows is shared and
            // moves on below, so a grid left out would not hear of this change again.
            for (PromptGridView* grid : {m_single, m_textGrid, m_photoGrid, m_shotGrid})
                grid->forget(*changed);
        } else {
            ++m_dataStamp;
        }
        // Only after rowsChangedSince, which needs the old version to compare with.
        m_stampedRows = m_model.rowsVersion();
    }
    return m_dataStamp;
}

// Tries the pages in a fixed order: loading, empty, screenshots, single grid, sections. Each case
// but the last returns once its page is current, so a later one can rely on the earlier ones not
// applying; from the screenshots on, `shown` is never empty. `shown` holds positions in `records`,
// so both are taken from the first page or both from the model.
void LibraryCollectionContent::refresh(PromptDisplayMode mode)
{
    using Kind = LibrarySelection::Kind;
    const LibrarySelection& s = m_model.selection();
    const AppLanguage language = m_model.language();
    // While the whole library is read, the start of the list read apart:
    // its sections have no counts yet and no paging.
    const LibraryFirstPage* page = m_model.firstPage();
    const QList<qsizetype>& shown = page ? page->displayed : m_model.displayed();
    const auto& records = page ? page->rows : m_model.records();
    const auto countText = [&](qsizetype n) { return page ? QString() : itemsText(n, language); };

    // A first page with rows goes on to the normal pages even while loading. An empty one does
    // not: the rest of the library may still bring prompts, so it is too early to say there are
    // none.
    if (m_model.isLoading() && (!page || shown.isEmpty())) {
        setCurrentIndex(int(Page::loading));
        return;
    }
    if (shown.isEmpty()) {
        const bool searching = m_model.isSearchActive();
        m_emptySymbol->setSymbol(searching ? QStringLiteral("magnifyingglass") : QStringLiteral("doc.text.magnifyingglass"));
        m_emptyTitle->setText(L10n::text(searching ? QStringLiteral("noResults") : QStringLiteral("noPrompts"), language));
        QString hint;
        // A search comes before the capture type: no match among the text prompts gives the search
        // hint, not the one about capturing text.
        if (searching)
            hint = L10n::text(QStringLiteral("searchHint"), language);
        else if (s == LibrarySelection::captureType(PromptCaptureType::text))
            hint = L10n::hotkeys(QStringLiteral("textCaptureEmptyHint"), language);
        else if (s == LibrarySelection::captureType(PromptCaptureType::textWithScreenshot))
            hint = L10n::hotkeys(QStringLiteral("textPhotoCaptureEmptyHint"), language);
        else if (s == LibrarySelection::captureType(PromptCaptureType::screenshot))
            hint = L10n::hotkeys(QStringLiteral("screenshotCaptureEmptyHint"), language);
        else
            hint = L10n::hotkeys(QStringLiteral("emptyHint"), language);
        m_emptyHint->setHint(hint);
        setCurrentIndex(int(Page::empty));
        return;
    }

    if (s == LibrarySelection::captureType(PromptCaptureType::screenshot)) {
        // A tile shows the image and the category and acts by id.
        QList<PromptItem> prompts;
        prompts.reserve(shown.size());
        for (qsizetype i : shown) {
            PromptItem tile;
            tile.id = records[i].id;
            tile.category = records[i].category;
            tile.imageFilePath = records[i].imageFilePath;
            prompts.append(std::move(tile));
        }
        m_masonry->setPrompts(prompts);
        // The model keeps the picked ids, so the marks are set again from it once the new tiles
        // are in.
        m_masonry->setSelectedIDs(m_model.selectedScreenshotIDs());
        setCurrentIndex(int(Page::screenshots));
        return;
    }

    // A capture type, or a tag tied to one, lists a single kind of prompt and needs no sections. A
    // tag without a type may mix kinds and goes on to the sections.
    if (s.kind() == Kind::captureType || (s.kind() == Kind::tag && s.type())) {
        fillGrid(m_single, shown, mode);
        setCurrentIndex(int(Page::singleGrid));
        return;
    }

    // The text section shows a page of its prompts: only that page is
    // collected, the rest only counted.
    const qsizetype textLimit = std::max<qsizetype>(m_model.textLimit(), 0);
    QList<qsizetype> texts, photos, shots;
    texts.reserve(std::min(textLimit, shown.size()));
    qsizetype textCount = 0;
    // For the whole library the types come from a list kept by position, like the ids in idsOf;
    // the first page has its types only in its rows.
    const QList<PromptCaptureType>* types = page ? nullptr : &m_model.rowKeys().types();
    for (qsizetype i : shown) {
        switch (types ? types->at(i) : records[i].captureType) {
        case PromptCaptureType::text:
            // Counts every text but collects only the first ones: with a limit of 10 and 25 texts,
            // `texts` ends with 10 positions and textCount with 25.
            if (textCount++ < textLimit)
                texts.append(i);
            break;
        case PromptCaptureType::textWithScreenshot: photos.append(i); break;
        case PromptCaptureType::screenshot: shots.append(i); break;
        }
    }
    const qsizetype limit = texts.size();
    m_textHeader->update(L10n::text(QStringLiteral("textSectionHeader"), language), countText(textCount));
    fillGrid(m_textGrid, texts, mode);
    m_textGrid->setVisible(limit > 0);
    // While only the first page is there, no text in it does not mean the library has none, so the
    // box waits for the full list.
    m_textEmpty->setVisible(textCount == 0 && !page);
    m_textHint->setHint(L10n::hotkeys(QStringLiteral("textSectionEmpty"), language));

    // With a limit of 10 the buttons stay hidden for 10 texts and appear for 11.
    m_paging->setVisible(!page && m_model.textLimit() < textCount);
    m_more->setText(L10n::text(QStringLiteral("showMore10"), language));
    m_all->setText(L10n::text(QStringLiteral("showAll"), language));
    m_more->setAccessibleName(m_more->text());
    m_all->setAccessibleName(m_all->text());

    m_photoHeader->update(L10n::text(QStringLiteral("textPhotoSectionHeader"), language),
                          countText(photos.size()));
    fillGrid(m_photoGrid, photos, mode);
    m_photoGrid->setVisible(!photos.isEmpty());
    // Held back during the first page for the same reason as the text section's box.
    m_photoEmpty->setVisible(photos.isEmpty() && !page);
    m_photoHint->setHint(L10n::hotkeys(QStringLiteral("textPhotoSectionEmpty"), language));

    // Only the archive lists screenshots here.
    m_shotHeader->parentWidget()->setVisible(!shots.isEmpty());
    m_shotHeader->update(L10n::text(QStringLiteral("screenshots"), language), countText(shots.size()));
    fillGrid(m_shotGrid, shots, mode);
    // Made current last, when the headers, grids and boxes already show the new state.
    setCurrentIndex(int(Page::sectioned));
}

} // namespace kestrum
