/*
 * Builds the sidebar's widgets once and from then on only copies SidebarModel's state into them.
 * Clicks and edits go to the model; its changed signal comes back through scheduleRefresh(), which
 * merges several changes into one later refresh(). That pass updates the fixed library and type
 * rows, then matches the source, category and tag rows to the model's lists by name, so surviving
 * rows keep their widgets. Source icons that need a slow lookup arrive afterwards, one per event
 * loop turn, and colour edits are written straight to the user defaults.
 */
#include "SidebarView.h"

#include "CategoryRowView.h"
#include "ShowAllTagsButton.h"
#include "SidebarBottomBar.h"
#include "SidebarIconButton.h"
#include "SidebarNamePopover.h"
#include "SidebarRowButton.h"
#include "SidebarSectionHeader.h"
#include "SourceRowView.h"
#include "TagRowView.h"
#include "core/l10n/CategoryColorManager.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/l10n/TagColorManager.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/markdown/TextStyle.h"
#include "core/settings/UserDefaults.h"
#include "ui/editor/SourceIconResolver.h"
#include "ui/theme/AfterPaints.h"
#include "ui/theme/RuleLine.h"
#include "ui/theme/ShownTogether.h"
#include "ui/windows/ShellWindowActions.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrum {
namespace {

using Section = SidebarModel::Section;
using Searchable = SidebarModel::Searchable;
using Kind = SidebarModel::Kind;

// Calling an empty std::function throws std::bad_function_call, so this test is what allows a
// command to be left unset.
void runCommand(const std::function<void()>& command)
{
    if (command)
        command();
}

} // namespace

SidebarView::Commands SidebarView::Commands::shell()
{
    // The returned closure keeps only the member function pointer and asks for the shell when it
    // runs, so commands can be made before the shell exists and can outlive it.
    const auto call = [](void (ShellWindowActions::*action)()) {
        return [action] {
            if (ShellWindowActions* shell = ShellWindowActions::shared())
                (shell->*action)();
        };
    };
    // The order must follow the fields of Commands: settings, backups, statistics, allTags. They
    // share one type, so a swapped pair would still compile and open the wrong window.
    return {call(&ShellWindowActions::openSettings), call(&ShellWindowActions::openBackups),
            call(&ShellWindowActions::openStatistics), call(&ShellWindowActions::openTags)};
}

// The model is held by reference and must outlive the view. Widgets are created here mostly
// without text; the refresh() at the end fills in titles, counts and list rows.
SidebarView::SidebarView(SidebarModel& model, Commands commands, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_commands(std::move(commands))
{
    // Behind the paint a change asked for: a keystroke's list is drawn
    // before the rows beside it are looked through.
    m_refreshLater = new AfterPaints(
        [this] {
            // A direct call to refresh() clears the flag, so a pass that was still waiting finds
            // nothing left to do and is skipped.
            if (m_refreshScheduled)
                refresh();
        },
        this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 0);
    column->setSpacing(6);

    column->addSpacing(12);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(systemFont(11, QFont::Bold));
    m_title->setContentsMargins(6, 7, 6, 7);
    column->addWidget(m_title);

    // The order counts: refresh() pairs these rows by index with its own arrays of text keys and
    // counts, so a row added or moved here must be added or moved there too.
    const struct {
        LibrarySelection value;
        const char* symbol;
    } libraryRows[] = {{LibrarySelection::all(), "tray.full"},
                       {LibrarySelection::favorites(), "heart"},
                       {LibrarySelection::archive(), "archivebox"}};
    for (const auto& row : libraryRows) {
        auto* button = new SidebarRowButton(row.value, QString::fromLatin1(row.symbol), this);
        // The selection is copied into the closure because the array it comes from is gone once
        // the constructor returns.
        connect(button, &QAbstractButton::clicked, this, [this, value = row.value] { m_model.select(value); });
        column->addWidget(button);
        m_libraryRows.append(button);
    }

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(m_scroll);
    inner->setAutoFillBackground(false);
    auto* sections = new QVBoxLayout(inner);
    sections->setContentsMargins(0, 0, 8, 0);
    sections->setSpacing(4);

    // Types.
    m_typesBox = new QWidget(inner);
    auto* typesLayout = new QVBoxLayout(m_typesBox);
    typesLayout->setContentsMargins(0, 0, 0, 0);
    typesLayout->setSpacing(4);
    m_typesHeader = new SidebarSectionHeader(QStringLiteral("square.grid.2x2"), false, m_typesBox);
    typesLayout->addWidget(m_typesHeader);
    m_typesRows = new QWidget(m_typesBox);
    auto* typeRowsLayout = new QVBoxLayout(m_typesRows);
    typeRowsLayout->setContentsMargins(0, 0, 0, 0);
    typeRowsLayout->setSpacing(4);
    // These are also matched by index in refresh(), which dereferences the capture type of each
    // row's selection; a row here without a type would break that.
    const struct {
        PromptCaptureType type;
        const char* symbol;
    } typeRows[] = {{PromptCaptureType::text, "doc.text"},
                    {PromptCaptureType::textWithScreenshot, "doc.richtext"},
                    {PromptCaptureType::screenshot, "photo"}};
    for (const auto& row : typeRows) {
        const LibrarySelection value = LibrarySelection::captureType(row.type);
        auto* button = new SidebarRowButton(value, QString::fromLatin1(row.symbol), m_typesRows);
        connect(button, &QAbstractButton::clicked, this, [this, value] { m_model.select(value); });
        typeRowsLayout->addWidget(button);
        m_typeRows.append(button);
    }
    typesLayout->addWidget(m_typesRows);
    sections->addWidget(m_typesBox);
    connect(m_typesHeader, &SidebarSectionHeader::toggled, this, [this] { m_model.toggleExpanded(Section::types); });

    buildListSection(m_sources, QStringLiteral("app"), true, sections);
    buildListSection(m_categories, QStringLiteral("folder"), true, sections);
    buildListSection(m_tags, QStringLiteral("tag"), false, sections);
    m_showAll = new ShowAllTagsButton(m_tags.box);
    // The button sits in the box below the rows, not among them, so the height cap that animates
    // the rows does not clip it and syncRows() does not count it.
    m_tags.box->layout()->addWidget(m_showAll);
    connect(m_showAll, &QAbstractButton::clicked, this, [this] { runCommand(m_commands.allTags); });
    m_tagsAnimation = new QVariantAnimation(this);
    m_tagsAnimation->setDuration(200);
    m_tagsAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // The slide works by moving the maximum height of the rows' container; the rows themselves are
    // already in place and are uncovered or covered by it.
    connect(m_tagsAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& height) { m_tags.rows->setMaximumHeight(height.toInt()); });
    // Lifts the cap at the end. Left in place, it would clip rows that appear later without a
    // slide.
    connect(m_tagsAnimation, &QVariantAnimation::finished, this,
            [this] { m_tags.rows->setMaximumHeight(QWIDGETSIZE_MAX); });
    // Takes up the spare height, so short sections stay at the top of the scroll area instead of
    // spreading out.
    sections->addStretch(1);
    m_scroll->setWidget(inner);
    // setWidget() turns the fill on; the sidebar's surface shows through.
    inner->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    // The section reference is used only while connecting; the closures keep copies of the enum
    // values, so nothing points at the lambda's arguments afterwards.
    const auto wireSearch = [this](ListSection& s, Searchable which, Section section) {
        connect(s.header, &SidebarSectionHeader::toggled, this, [this, section] { m_model.toggleExpanded(section); });
        connect(s.header, &SidebarSectionHeader::searchRequested, this, [this, which] { m_model.startSearch(which); });
        connect(s.header, &SidebarSectionHeader::searchClosed, this, [this, which] { m_model.endSearch(which); });
        connect(s.header, &SidebarSectionHeader::searchTextEdited, this,
                [this, which](const QString& t) { m_model.setSearchText(which, t); });
        connect(s.header, &SidebarSectionHeader::searchReturnPressed, this, [this, which] { m_model.pickFirst(which); });
        connect(s.header, &SidebarSectionHeader::addRequested, this, [this, which] { openAdd(which); });
    };
    wireSearch(m_sources, Searchable::sources, Section::sources);
    wireSearch(m_categories, Searchable::categories, Section::categories);
    // The tags header was built as not searchable, so its expand toggle is the only signal wired
    // here.
    connect(m_tags.header, &SidebarSectionHeader::toggled, this, [this] { m_model.toggleExpanded(Section::tags); });

    column->addWidget(RuleLine::divider(Qt::Horizontal, this));
    // Corrects the layout's own spacing: with a spacing of 6 this adds -3, which leaves a gap of 3
    // between the divider and the bottom bar.
    column->addSpacing(3 - column->spacing());
    m_bottom = new SidebarBottomBar(this);
    column->addWidget(m_bottom);
    connect(m_bottom, &SidebarBottomBar::settingsClicked, this, [this] { runCommand(m_commands.settings); });
    connect(m_bottom, &SidebarBottomBar::backupsClicked, this, [this] { runCommand(m_commands.backups); });
    connect(m_bottom, &SidebarBottomBar::statisticsClicked, this, [this] { runCommand(m_commands.statistics); });
    connect(m_bottom, &SidebarBottomBar::languageChosen, this, [this](AppLanguage l) { m_model.setLanguage(l); });

    connect(&m_model, &SidebarModel::changed, this, &SidebarView::scheduleRefresh);
    connect(&m_model, &SidebarModel::deleteRequested, this, &SidebarView::askDelete);
    refresh();
}

SidebarView::~SidebarView() = default;

void SidebarView::paintEvent(QPaintEvent*)
{
    // The surface follows the window's palette (light or dark).
    QPainter p(this);
    p.fillRect(rect(), KestrumTheme::surface().resolved(palette()));
}

// Reads the model's language on each call, so a refresh after a language change picks up the new
// texts without any cached copy to clear.
QString SidebarView::text(const char* key) const
{
    return L10n::text(QString::fromLatin1(key), m_model.language());
}

// The layout passed in must already belong to a widget, since the new box takes that widget as its
// parent. The pointers stored in the section are what the refresh methods and syncRows() work on
// later.
void SidebarView::buildListSection(ListSection& s, const QString& symbol, bool searchable, QVBoxLayout* into)
{
    QWidget* parent = into->parentWidget();
    s.box = new QWidget(parent);
    auto* layout = new QVBoxLayout(s.box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    s.header = new SidebarSectionHeader(symbol, searchable, s.box);
    layout->addWidget(s.header);
    s.rows = new QWidget(s.box);
    s.rowLayout = new QVBoxLayout(s.rows);
    s.rowLayout->setContentsMargins(0, 0, 0, 0);
    s.rowLayout->setSpacing(4);
    layout->addWidget(s.rows);
    into->addWidget(s.box);
}

SidebarSectionHeader* SidebarView::header(Section section) const
{
    // There is no default case, so a compiler can warn when a new section is not handled; the null
    // below is reached only by a value outside the enum.
    switch (section) {
    case Section::types: return m_typesHeader;
    case Section::sources: return m_sources.header;
    case Section::categories: return m_categories.header;
    case Section::tags: return m_tags.header;
    }
    return nullptr;
}

QWidget* SidebarView::section(Section section) const
{
    switch (section) {
    case Section::types: return m_typesBox;
    case Section::sources: return m_sources.box;
    case Section::categories: return m_categories.box;
    case Section::tags: return m_tags.box;
    }
    return nullptr;
}

// Order comes from the name list because a QHash has none. The cast is unchecked, so a section's
// hash must hold rows of the one type its refresh method creates.
template <typename Row>
static QList<Row*> rowsOf(const QHash<QString, SidebarEntryRow*>& byName, const QStringList& names)
{
    QList<Row*> rows;
    for (const QString& name : names)
        rows.append(static_cast<Row*>(byName.value(name)));
    return rows;
}

QList<SourceRowView*> SidebarView::sourceRows() const
{
    return rowsOf<SourceRowView>(m_sources.byName, m_sources.names);
}

QList<CategoryRowView*> SidebarView::categoryRows() const
{
    return rowsOf<CategoryRowView>(m_categories.byName, m_categories.names);
}

QList<TagRowView*> SidebarView::tagRows() const
{
    return rowsOf<TagRowView>(m_tags.byName, m_tags.names);
}

void SidebarView::scheduleRefresh()
{
    // After this turn: the control that caused the change may be a row
    // that the refresh replaces.
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    m_refreshLater->schedule();
}

// Existing rows are taken out of the hash by name, missing ones are made, and what is left over is
// deleted. Going from a, b, c to c, a, d reuses c and a, makes d and deletes b. One row is kept
// per name, so the names must be distinct. An unchanged list returns early, and the callers still
// update counts and selection themselves.
template <typename Make>
void SidebarView::syncRows(ListSection& s, const QStringList& names, Make make)
{
    if (names == s.names)
        return;
    // Every row shown in a shown box asks the X server where the pointer
    // is (a round trip each, dozens for the first tags); rows made while
    // the box is hidden show with it, in one.
    const qsizetype made = std::count_if(names.cbegin(), names.cend(),
                                         [&](const QString& name) { return !s.byName.contains(name); });
    // The guard lives until the end of the function, so the deletions and the reordering below
    // happen within it as well.
    const ShownTogether together(s.rows, made > 1);
    QHash<QString, SidebarEntryRow*> kept;
    for (const QString& name : names) {
        // take() removes the entry, which is how the hash ends up holding just the rows whose
        // names have gone.
        SidebarEntryRow* row = s.byName.take(name);
        if (!row) {
            row = make(name);
            row->show();
        }
        kept.insert(name, row);
    }
    // These rows are deleted at once, not with deleteLater(), so refresh() must not be called from
    // inside a signal sent by one of them. scheduleRefresh() exists to keep model changes out of
    // that position.
    for (SidebarEntryRow* gone : std::as_const(s.byName))
        delete gone;
    // Until this assignment the old hash still holds pointers to the deleted rows, so nothing may
    // look a row up in between.
    s.byName = kept;
    s.names = names;
    // Positions before i are already final at each step, so the layout ends in the order of the
    // names. A kept row has to leave its old place first; for a new row, which is not in the
    // layout yet, the removal does nothing.
    for (int i = 0; i < names.size(); ++i) {
        SidebarEntryRow* row = kept.value(names[i]);
        s.rowLayout->removeWidget(row);
        s.rowLayout->insertWidget(i, row);
    }
}

void SidebarView::connectEntry(SidebarEntryRow* row, Kind kind)
{
    // The closures below keep this copy of the name, so a row stands for one name for as long as
    // it lives. A renamed entry comes back in the list under its new name and gets a new row.
    const QString name = row->name();
    connect(row, &SidebarEntryRow::renameRequested, this,
            [this, kind, name](const QString& to) { m_model.rename(kind, name, to); });
    connect(row, &SidebarEntryRow::deleteRequested, this, [this, kind, name] { m_model.requestDelete(kind, name); });
    switch (kind) {
    case Kind::category:
        connect(row, &SidebarEntryRow::selectRequested, this, [this, name] { m_model.selectCategory(name); });
        break;
    case Kind::source:
        connect(row, &SidebarEntryRow::selectRequested, this, [this, name] { m_model.selectSource(name); });
        break;
    case Kind::tag:
        connect(row, &SidebarEntryRow::selectRequested, this, [this, name] { m_model.selectTag(name); });
        break;
    }
}

void SidebarView::refresh()
{
    // Cleared before any work, so a change signalled while redrawing can schedule another pass
    // instead of being swallowed.
    m_refreshScheduled = false;
    const AppLanguage language = m_model.language();
    const LibraryWindowModel& library = m_model.library();
    const LibrarySelection& selection = library.selection();

    // Rows carry their language: a new language makes them anew.
    if (m_rowsLanguage != language) {
        for (ListSection* s : {&m_sources, &m_categories, &m_tags}) {
            qDeleteAll(s->byName);
            s->byName.clear();
            // The names have to go together with the rows: syncRows() compares against them, and
            // an unchanged list would otherwise return early and leave the section empty.
            s->names.clear();
        }
        m_rowsLanguage = language;
    }

    m_title->setText(text("library").toUpper());
    // Until the first read is in, a count would be a wrong 0.
    const bool counted = !library.isLoading();
    const auto count = [counted](qint64 n) { return counted ? std::optional<qint64>(n) : std::nullopt; };
    const qint64 libraryCounts[] = {library.allCount(), library.favoritesCount(), library.archiveCount()};
    const char* libraryKeys[] = {"all", "favorites", "archive"};
    for (int i = 0; i < 3; ++i)
        m_libraryRows[i]->setState(text(libraryKeys[i]), count(libraryCounts[i]),
                                   m_libraryRows[i]->value() == selection, m_model.language());

    const auto types = library.captureTypeCounts();
    const char* typeKeys[] = {"textOnly", "textScreenshot", "screenshotOnly"};
    for (int i = 0; i < 3; ++i) {
        SidebarRowButton* row = m_typeRows[i];
        // The dereference holds because the constructor gives each of these rows a capture type
        // selection. A type missing from the counts is shown as 0.
        row->setState(text(typeKeys[i]), count(types.value(*row->value().type(), 0)), row->value() == selection,
                      m_model.language());
    }
    m_typesHeader->setTitle(text("types").toUpper());
    // isVisible() is still false during the refresh made by the constructor, so the header is told
    // whether the sidebar is on screen when its state changes.
    m_typesHeader->setExpanded(m_model.isExpanded(Section::types), isVisible());
    m_typesRows->setVisible(m_model.areRowsShown(Section::types));

    refreshSearchable(Searchable::sources);
    refreshSearchable(Searchable::categories);
    refreshTags();
    m_bottom->setLanguage(language);
    m_bottom->settingsButton()->setAccessibleName(text("settingsMenuTitle"));
    m_bottom->backupButton()->setAccessibleName(text("manageBackups"));
    m_bottom->statisticsButton()->setAccessibleName(text("statistics"));
    m_bottom->globeButton()->setAccessibleName(text("language"));
}

// Serves sources and categories alike. The header is set first, then syncRows() settles which rows
// exist, and the last loop writes count, selection and colour to all of them, because these can
// change while the list of names stays the same.
void SidebarView::refreshSearchable(Searchable which)
{
    const bool sources = which == Searchable::sources;
    ListSection& s = sources ? m_sources : m_categories;
    const Section section = sources ? Section::sources : Section::categories;
    const AppLanguage language = m_model.language();
    const LibrarySelection& selection = m_model.library().selection();
    s.box->setVisible(m_model.isSectionShown(section));
    s.header->setTitle(text(sources ? "sources" : "categories").toUpper());
    s.header->setTexts(text(sources ? "searchSources" : "searchCategories"),
                       text(sources ? "addSource" : "addCategory"), text("close"));
    s.header->setSearch(m_model.isSearchActive(which), m_model.searchText(which));
    s.header->setExpanded(m_model.isExpanded(section), isVisible());
    s.rows->setVisible(m_model.areRowsShown(section));

    const QList<LibraryLists::Named> listed = m_model.listed(which);
    QStringList names;
    for (const auto& entry : listed)
        names.append(entry.name);
    UserDefaults& defaults = m_model.defaults();
    if (sources) {
        // Runs only for names that have no row yet, so a kept row is not looked up again.
        syncRows(s, names, [&](const QString& name) -> SidebarEntryRow* {
            // An application's icon takes desktop entries and the icon theme
            // (tens of ms for the first rows): looked up one per turn after
            // the rows show, with the fallback symbol meanwhile.
            const std::optional<QString> identifier = m_model.bundleIdentifier(name);
            // An empty result must mean that there is an identifier to look up, since it is
            // dereferenced below. Queueing before the row exists is fine: the lookup runs on a
            // later turn, when syncRows() has stored the row under its name.
            std::optional<QPixmap> icon = SourceIconResolver::resolveWithoutLookup(name, identifier);
            if (!icon)
                queueIconLookup(name, *identifier);
            auto* row = new SourceRowView(name, icon.value_or(SourceIconResolver::fallback()), language, s.rows);
            connectEntry(row, Kind::source);
            return row;
        });
    } else {
        syncRows(s, names, [&](const QString& name) -> SidebarEntryRow* {
            // Starts without a colour; the loop after syncRows() sets the stored one in the same
            // pass.
            auto* row = new CategoryRowView(name, {}, language, s.rows);
            connectEntry(row, Kind::category);
            connect(row, &CategoryRowView::colorChanged, this,
                    [this, name](const QString& hex) { CategoryColorManager::setColor(hex, name, m_model.defaults()); });
            connect(row, &CategoryRowView::colorReset, this,
                    [this, name] { CategoryColorManager::setColor(QString(), name, m_model.defaults()); });
            return row;
        });
    }
    // Read once for the whole list. The keys are lower case, so a category named "Work" finds its
    // colour under "work".
    const StringMap colors = CategoryColorManager::storage(defaults);
    for (const auto& entry : listed) {
        SidebarEntryRow* row = s.byName.value(entry.name);
        row->setCount(m_model.library().isLoading() ? std::nullopt : std::optional<qint64>(entry.count));
        if (sources) {
            row->setSelected(selection == LibrarySelection::source(entry.name));
        } else {
            row->setSelected(selection == LibrarySelection::category(entry.name));
            auto* category = static_cast<CategoryRowView*>(row);
            // The stored colour, unless the row's popover is editing it.
            if (!category->colorPopover())
                category->setColorHex(colors.value(entry.name.toLower()));
            else
                category->update();
        }
    }
}

// Only the first entry starts a timer, and lookUpNextIcon() starts the next one while entries
// remain. Three queued sources thus take three turns with one timer pending at a time. Queueing a
// source again replaces its entry.
void SidebarView::queueIconLookup(const QString& source, const QString& identifier)
{
    const bool idle = m_iconLookups.isEmpty();
    m_iconLookups.insert(source, identifier);
    if (idle)
        QTimer::singleShot(0, this, &SidebarView::lookUpNextIcon);
}

void SidebarView::lookUpNextIcon()
{
    if (m_iconLookups.isEmpty())
        return;
    // A QMap is sorted, so lookups go in order of source name, not in the order queued. The key
    // and value are copied because erase() invalidates the iterator. The row is found by name only
    // now, so one remade in the meantime still gets its icon.
    const auto next = m_iconLookups.begin();
    const QString source = next.key();
    const QString identifier = next.value();
    m_iconLookups.erase(next);
    // A row removed meanwhile needs no icon.
    if (auto* row = static_cast<SourceRowView*>(m_sources.byName.value(source)))
        row->setIcon(SourceIconResolver::resolve(source, identifier));
    if (!m_iconLookups.isEmpty())
        QTimer::singleShot(0, this, &SidebarView::lookUpNextIcon);
}

void SidebarView::refreshTags()
{
    const QList<LibraryLists::Named> tags = m_model.popularTags();
    const LibrarySelection& selection = m_model.library().selection();
    m_tags.box->setVisible(m_model.isSectionShown(Section::tags));
    m_tags.header->setTitle(text("tags").toUpper());
    m_tags.header->setExpanded(m_model.isExpanded(Section::tags), isVisible());
    const bool open = m_model.areRowsShown(Section::tags);
    m_tags.rows->setVisible(open);
    m_showAll->setVisible(open);
    m_showAll->setState(text("showAllTags"),
                        m_model.library().isLoading() ? std::nullopt : std::optional<qint64>(m_model.allTagCount()),
                        m_model.language());
    m_showAll->setToolTip(text("tagManager"));

    QStringList names;
    for (const auto& entry : tags)
        names.append(entry.name);
    const AppLanguage language = m_model.language();
    // This and the height below must be taken before syncRows(), which overwrites the stored names
    // and changes the rows.
    const bool changed = names != m_tags.names;
    const int heightBefore = m_tags.rows->height();
    syncRows(m_tags, names, [&](const QString& name) -> SidebarEntryRow* {
        auto* row = new TagRowView(name, {}, language, m_tags.rows);
        connectEntry(row, Kind::tag);
        connect(row, &TagRowView::colorChanged, this,
                [this, name](const QString& hex) { TagColorManager::setColor(hex, name, m_model.defaults()); });
        connect(row, &TagRowView::colorReset, this,
                [this, name] { TagColorManager::setColor(QString(), name, m_model.defaults()); });
        return row;
    });
    const StringMap colors = TagColorManager::storage(m_model.defaults());
    for (const auto& entry : tags) {
        auto* row = static_cast<TagRowView*>(m_tags.byName.value(entry.name));
        row->setCount(entry.count);
        row->setSelected(selection == LibrarySelection::tag(entry.name));
        // While the row's popover is open its colour is being edited, so the stored value must not
        // overwrite it.
        if (!row->colorPopover())
            row->setColorHex(colors.value(entry.name.toLower()));
    }
    // A changed list of tags slides to its new height rather than jumping.
    if (changed && open && m_tags.rows->isVisible()) {
        // Stopping partway does not emit finished(), so the old cap stays on. The new slide starts
        // from the height measured above, which continues an interrupted slide from where it was.
        m_tagsAnimation->stop();
        m_tagsAnimation->setStartValue(heightBefore);
        // The container has not been laid out again yet, so the target comes from the layout's
        // size hint. Going from 80 to 140, the cap moves from 80 to 140 in 200 ms and is then
        // lifted.
        m_tagsAnimation->setEndValue(m_tags.rowLayout->sizeHint().height());
        m_tags.rows->setMaximumHeight(heightBefore);
        m_tagsAnimation->start();
    }
}

void SidebarView::openAdd(Searchable which)
{
    const bool sources = which == Searchable::sources;
    // The pointer is a QPointer, so it turns null by itself once the popover is destroyed, and a
    // second request replaces an open popover rather than stacking on it.
    if (m_addPopover)
        m_addPopover->close();
    m_addPopover = new SidebarNamePopover({text(sources ? "newSource" : "newCategory"),
                                           text(sources ? "sourceName" : "categoryName"), text("cancel"),
                                           text("categoryAdd")},
                                          QString(), true, this);
    connect(m_addPopover, &SidebarNamePopover::submitted, this,
            [this, which](const QString& name) { m_model.add(which, name); });
    SidebarSectionHeader* h = sources ? m_sources.header : m_categories.header;
    m_addPopover->popup(h->addButton());
}

// Second half of a deletion: a row's request goes to the model, which remembers the name and
// signals back here. Only the delete button calls confirmDelete(); cancelling calls nothing on the
// model.
void SidebarView::askDelete(Kind kind)
{
    const std::optional<QString> name = m_model.pendingDelete(kind);
    const char* titleKey = kind == Kind::category ? "deleteCategory" : kind == Kind::source ? "deleteSource" : "deleteTag";
    const char* messageKey = kind == Kind::category ? "deleteCategoryMessage"
                             : kind == Kind::source ? "deleteSourceMessage"
                                                    : "deleteTagMessage";
    QString message;
    if (name) {
        // Only category names are translated for display; sources and tags appear as stored. The
        // model still works with its own pending name, not with this text.
        const QString shown = kind == Kind::category ? L10n::category(*name, m_model.language()) : *name;
        // The table text is data: "{name}" is replaced, nothing else is read.
        message = text(messageKey).replace(QStringLiteral("{name}"), shown);
        // The count is formatted on its own and then appended, so braces in a user's name never
        // pass through formatted().
        if (kind != Kind::tag)
            message += QStringLiteral("\n\n")
                + L10n::formatted(QStringLiteral("deleteNamedPromptsCount"), m_model.pendingDeleteCount(kind),
                                  m_model.language());
    }
    if (m_message)
        m_message->close();
    auto* box = new QMessageBox(QMessageBox::Warning, text(titleKey), message, QMessageBox::NoButton, window());
    // The message contains user text. With the default automatic format, a name such as "<b>x</b>"
    // could be shown as markup.
    box->setTextFormat(Qt::PlainText);
    box->addButton(text("cancel"), QMessageBox::RejectRole);
    QPushButton* remove = box->addButton(text("delete"), QMessageBox::DestructiveRole);
    // The box deletes itself on closing, which also resets the QPointer behind openMessage().
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, kind, remove](QAbstractButton* b) {
        if (b == remove)
            m_model.confirmDelete(kind);
    });
    m_message = box;
    // open() returns at once, unlike exec(), so the answer arrives through the connection above
    // and no nested event loop runs inside the model's signal.
    box->open();
}

} // namespace kestrum
