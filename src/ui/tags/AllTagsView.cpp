/*
 * Builds the content of the tags window and keeps it in step with the tag model it owns. Typing,
 * page clicks and badge actions go to the model, and the model's signals bring the labels, the
 * grid and the page bar up to date. A change of the entries picks what the grid area shows and
 * then rebuilds the page, while a page change only does the rebuild. Badges are created hidden and
 * shown in portions over several turns of the event loop. The flow layout is the one record of
 * which badges are current, so lookups walk it.
 */
#include "AllTagsView.h"

#include "AllTagsFilterRow.h"
#include "FloatingTextButton.h"
#include "TagBadge.h"
#include "TagPaginationBar.h"
#include "core/async/TurnBudget.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"
#include "ui/backup/BusyOverlay.h"
#include "ui/library/BusyIndicator.h"
#include "ui/library/CardPalette.h"
#include "ui/library/PlainText.h"
#include "ui/library/SymbolView.h"
#include "ui/library/ToolbarStyle.h"
#include "ui/theme/FloatingControlFrame.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/ShownTogether.h"
#include "ui/theme/SymbolIcon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrum {
namespace {

// Controls on the floating surface carry a shadow margin; layouts subtract
// it so the visible gaps are the intended ones.
constexpr int kShadow = 3;

} // namespace

AllTagsView::AllTagsView(ModelContext& context, UserDefaults& defaults, LibraryRowsSource& rows,
                         AppLanguage language, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_model(context, defaults, rows, language)
{
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(makeSearchBar());
    m_filters = new AllTagsFilterRow(m_model, this);
    column->addWidget(m_filters);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    QPalette faint = divider->palette();
    faint.setColor(QPalette::WindowText, CardPalette::withAlpha(palette().color(QPalette::WindowText), 0.12));
    divider->setPalette(faint);
    column->addWidget(divider);
    column->addSpacing(8);
    // The stretch of 1 gives the grid all spare height; header, filters and footer keep their own.
    column->addWidget(makeGridArea(), 1);
    column->addWidget(makeFooter());

    // A rename or delete being written: nothing underneath can be used.
    m_busy = new BusyOverlay(this);
    // The overlay is made after the other child widgets, so Qt stacks it above them and it covers
    // them while shown.
    connect(&m_model, &AllTagsModel::workingChanged, m_busy, &QWidget::setVisible);
    connect(&m_model, &AllTagsModel::entriesChanged, this, &AllTagsView::showEntries);
    connect(&m_model, &AllTagsModel::pageChanged, this, &AllTagsView::showPage);
    // The text is compared before it is set because setText moves the cursor to the end. When the
    // change came from typing, field and model already agree, and a user editing mid-word keeps
    // their place. When it came from the model, the field catches up here.
    connect(&m_model, &AllTagsModel::searchTextChanged, this, [this] {
        m_clearSearch->setVisible(!m_model.searchText().isEmpty());
        if (m_search->text() != m_model.searchText())
            m_search->setText(m_model.searchText());
        m_count->setText(m_model.countText());
    });
    connect(&m_model, &AllTagsModel::filtersChanged, this, [this] { m_count->setText(m_model.countText()); });
    // Recolours the badge in place instead of rebuilding the page, so the scroll position stays.
    // The new colour is looked up in the model's full list by id; a badge whose id is no longer
    // there keeps the colour it has.
    connect(&m_model, &AllTagsModel::entryColorChanged, this, [this](const QString& id) {
        for (TagBadge* b : badges()) {
            if (b->entry().id() != id)
                continue;
            for (const TagEntry& e : m_model.allEntries()) {
                if (e.id() == id)
                    b->setEntryColorHex(e.colorHex);
            }
        }
    });
    // Fills the view once by hand for the state before loading. It touches the grid, the count and
    // the page bar, so it has to come after all of them are built.
    showEntries();
}

QWidget* AllTagsView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    // The right margin is 20 - 3 = 17: the button's own shadow margin makes up the rest, and its
    // visible edge sits 20 from the side. The title has no shadow, so the left margin stays at 20.
    row->setContentsMargins(20, 18, 20 - kShadow, 0);
    row->setSpacing(10);
    auto* title = new QLabel(L10n::text(QStringLiteral("allTagsTitle"), m_model.language()), header);
    title->setFont(systemFont(22, QFont::DemiBold));
    row->addWidget(title);
    row->addStretch(1);
    m_close = new FloatingTextButton(L10n::text(QStringLiteral("close"), m_model.language()), header);
    connect(m_close, &QAbstractButton::clicked, this, &AllTagsView::dismissRequested);
    row->addWidget(m_close);
    return header;
}

QWidget* AllTagsView::makeSearchBar()
{
    auto* holder = new QWidget(this);
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(20 - kShadow, 12 - kShadow, 20 - kShadow, 10 - kShadow);
    auto* frame = new FloatingControlFrame(holder);
    // 36 of visible height plus 3 of shadow above and below gives 42. The contents margins on the
    // next line keep the row inside the visible part.
    frame->setFixedHeight(36 + 2 * kShadow);
    frame->setContentsMargins(kShadow + 14, kShadow, kShadow + 14, kShadow);
    auto* row = new QHBoxLayout(frame);
    row->setSpacing(10);
    row->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 15, ToolbarStyle::controlTextGrey(), frame));
    m_search = new QLineEdit(frame);
    m_search->setFrame(false);
    m_search->setFont(systemFont(14));
    m_search->setPlaceholderText(L10n::text(QStringLiteral("searchTags"), m_model.language()));
    QPalette clear = m_search->palette();
    // A transparent base lets the frame's surface show through instead of the line edit's own
    // background.
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    row->addWidget(m_search, 1);
    auto* clearButton = new QToolButton(frame);
    clearButton->setAutoRaise(true);
    clearButton->setCursor(Qt::PointingHandCursor);
    clearButton->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill"),
                                          CardPalette::secondary(palette())));
    clearButton->setIconSize(QSize(16, 16));
    clearButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    clearButton->setVisible(false);
    m_clearSearch = clearButton;
    row->addWidget(clearButton);
    outer->addWidget(frame);
    connect(m_search, &QLineEdit::textChanged, &m_model, &AllTagsModel::setSearchText);
    // Clears the model, not the field; the field and this button then follow through the
    // searchTextChanged handler set up in the constructor.
    connect(clearButton, &QToolButton::clicked, this, [this] { m_model.setSearchText(QString()); });
    return holder;
}

// Makes the three pages of the stack: spinner, empty state and scrolling badges. showEntries picks
// between them and gridState reads the choice back.
QWidget* AllTagsView::makeGridArea()
{
    m_gridArea = new QStackedWidget(this);

    m_loading = new QWidget(m_gridArea);
    auto* loading = new QVBoxLayout(m_loading);
    loading->addStretch(1);
    loading->addWidget(new BusyIndicator(16, m_loading), 0, Qt::AlignCenter);
    loading->addStretch(1);
    m_gridArea->addWidget(m_loading);

    m_empty = new QWidget(m_gridArea);
    auto* empty = new QVBoxLayout(m_empty);
    empty->setSpacing(10);
    empty->addStretch(1);
    empty->addWidget(new SymbolView(QStringLiteral("tag.slash"), 40, CardPalette::tertiary(palette()), m_empty), 0,
                     Qt::AlignCenter);
    auto* none = new QLabel(L10n::text(QStringLiteral("noTagsFound"), m_model.language()), m_empty);
    none->setFont(systemFont(12));
    QPalette secondary = none->palette();
    secondary.setColor(QPalette::WindowText, CardPalette::secondary(palette()));
    none->setPalette(secondary);
    empty->addWidget(none, 0, Qt::AlignCenter);
    empty->addStretch(1);
    m_gridArea->addWidget(m_empty);

    m_scroll = new QScrollArea(m_gridArea);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, so the flow layout wraps badges to it and no
    // horizontal bar is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridContent = new QWidget;
    m_flow = new FlowLayout(m_gridContent, 8);
    m_flow->setContentsMargins(20, 8, 20, 8);
    // The scroll area takes ownership of the content, which is why that was made without a parent.
    // The layout must be in place before this call.
    m_scroll->setWidget(m_gridContent);
    m_gridArea->addWidget(m_scroll);
    return m_gridArea;
}

QWidget* AllTagsView::makeFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 12 - kShadow, 20 - kShadow, 12 - kShadow);
    row->setSpacing(0);
    m_count = new QLabel(footer);
    m_count->setFont(systemFont(11));
    QPalette secondary = m_count->palette();
    secondary.setColor(QPalette::WindowText, CardPalette::secondary(palette()));
    m_count->setPalette(secondary);
    row->addWidget(m_count);
    row->addSpacing(16);
    row->addStretch(1);
    m_pages = new TagPaginationBar(footer);
    row->addWidget(m_pages);
    // The row keeps the bar's height when the bar is hidden.
    footer->setMinimumHeight(28 + 2 * kShadow + 12 + 12 - 2 * kShadow);
    connect(m_pages, &TagPaginationBar::pageRequested, &m_model, &AllTagsModel::setCurrentPage);
    return footer;
}

// Show events come each time the view is shown again, so m_started lets only the first one start
// the load. The timer has the model as its context and does not fire once the model is gone.
void AllTagsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The window appears at once with its spinner; the list is read meanwhile.
    QTimer::singleShot(0, &m_model, &AllTagsModel::startInBackground);
}

// Derived from the stack's current page, so there is no second copy of the state to keep in step.
AllTagsView::GridState AllTagsView::gridState() const
{
    if (m_gridArea->currentWidget() == m_loading)
        return GridState::loading;
    return m_gridArea->currentWidget() == m_empty ? GridState::empty : GridState::grid;
}

// Loading is asked about first: a list that is empty because it is still being read must show the
// spinner, not the empty state. The page is rebuilt in each case, which also clears old badges
// from a list that became empty.
void AllTagsView::showEntries()
{
    if (m_model.isLoading())
        m_gridArea->setCurrentWidget(m_loading);
    else if (m_model.allEntries().isEmpty())
        m_gridArea->setCurrentWidget(m_empty);
    else
        m_gridArea->setCurrentWidget(m_scroll);
    showPage();
}

// Rebuilds the page from the model: count, page bar, then badges. With no pages or one page the
// bar is hidden, as there is nowhere to go.
void AllTagsView::showPage()
{
    m_count->setText(m_model.countText());
    const int total = m_model.totalPages();
    m_pages->setVisible(total >= 2);
    m_pages->setPages(m_model.visiblePageRange(), m_model.currentPage(), total);

    // Only the badges of the shown page exist.
    m_gridContent->setUpdatesEnabled(false);
    // Later: the reload may come from inside a badge's own signal.
    while (QLayoutItem* item = m_flow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const TagEntry& entry : m_model.pageEntries()) {
        auto* badge = new TagBadge(entry, m_model.language(), m_defaults, m_gridContent);
        // The handlers ask the badge for its entry when the signal arrives, not when it is wired,
        // so they see a colour set since. The connections end with the badge.
        connect(badge, &TagBadge::selected, this, [this, badge] { chooseTag(badge->entry()); });
        connect(badge, &TagBadge::renameRequested, this,
                [this, badge](const QString& name) { m_model.renameTag(badge->entry(), name); });
        connect(badge, &TagBadge::deleteRequested, this, [this, badge] { confirmDelete(badge->entry()); });
        connect(badge, &TagBadge::colorChosen, this,
                [this, badge](const QString& hex) { m_model.setTagColor(badge->entry(), hex); });
        // Shown below, with the grid, as many as a turn allows.
        badge->hide();
        // The hide has to come before this: a Qt layout shows a widget added under a visible
        // parent unless it was hidden explicitly, and the whole page would then appear outside the
        // turn budget.
        m_flow->addWidget(badge);
    }
    m_gridContent->setUpdatesEnabled(true);
    m_scroll->verticalScrollBar()->setValue(0);
    showBadges();
}

// Shows hidden badges until the budget is spent, then asks for another turn. If a turn had time
// for 4, a page of 10 would come up as 4, 4 and 2. Each call starts from the layout's present
// content, so a call left over from an earlier page just works on the new one or finds nothing to
// do.
void AllTagsView::showBadges()
{
    const TurnBudget budget;
    bool later = false;
    {
        const ShownTogether together(m_gridContent);
        bool shownOne = false;
        for (TagBadge* badge : badges()) {
            if (!badge->isHidden())
                continue;
            // At least one badge is shown per turn whatever the budget says; otherwise a budget
            // spent at once would reschedule for ever without progress.
            if (shownOne && budget.spent()) {
                later = true;
                break;
            }
            badge->show();
            shownOne = true;
        }
    }
    if (later)
        QTimer::singleShot(0, this, &AllTagsView::showBadges);
}

// Walks the layout in page order, not the child widgets, because replaced badges remain children
// until they are deleted.
QList<TagBadge*> AllTagsView::badges() const
{
    QList<TagBadge*> out;
    for (int i = 0; i < m_flow->count(); ++i) {
        if (auto* b = qobject_cast<TagBadge*>(m_flow->itemAt(i)->widget()))
            out.append(b);
    }
    return out;
}

// Searches the current page only, by exact display text, and returns null when the tag is on
// another page or absent.
TagBadge* AllTagsView::badge(const QString& display) const
{
    for (TagBadge* b : badges()) {
        if (b->entry().display == display)
            return b;
    }
    return nullptr;
}

void AllTagsView::chooseTag(const TagEntry& entry)
{
    // Copied before the first signal, since entry is a reference and a slot may change what it
    // refers to. The name goes out before the request to close.
    const QString name = entry.display;
    emit tagChosen(name);
    emit dismissRequested();
}

// Asks without blocking: open() returns at once and the answer arrives through finished. An
// earlier question is closed first, which counts as its Cancel, so at most one is pending.
void AllTagsView::confirmDelete(const TagEntry& entry)
{
    if (m_confirmation)
        m_confirmation->close();
    const AppLanguage language = m_model.language();
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    const QString title = L10n::text(QStringLiteral("deleteTag"), language);
    box->setWindowTitle(title);
    box->setText(title);
    QString message = L10n::text(QStringLiteral("deleteTagMessage"), language);
    message.replace(QStringLiteral("{name}"), entry.display);
    PlainText::setInformativeText(*box, message);
    QPushButton* remove = box->addButton(L10n::text(QStringLiteral("delete"), language), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(L10n::text(QStringLiteral("cancel"), language), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so a stray Enter or Escape deletes
    // nothing.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The entry is captured by value because the badge it came from may be replaced before the
    // user answers.
    connect(box, &QMessageBox::finished, this, [this, box, remove, entry] {
        if (box->clickedButton() == remove)
            m_model.deleteTag(entry);
    });
    // A guarded pointer: it becomes null by itself when the box deletes itself after closing.
    m_confirmation = box;
    box->open();
}

} // namespace kestrum
