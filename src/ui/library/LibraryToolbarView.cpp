/*
 * Builds the strip's controls once and then keeps them in step with the shared state. A user's
 * choice goes only to a state setter; the state's change signals lead back to refresh(), which
 * sets margins, titles and visibility again from the state. Menu entries are not part of that:
 * each provider reads the state when it is asked for them. The constructor ends with refresh(),
 * which uses every control, so all of them must exist by then.
 */
#include "LibraryToolbarView.h"

#include "SymbolButton.h"
#include "ToolbarClearAllButton.h"
#include "ToolbarLogoRow.h"
#include "ToolbarMenuButton.h"
#include "ToolbarSearchField.h"
#include "core/l10n/L10n.h"
#include "core/library/LibraryToolbarState.h"
#include "core/library/SameText.h"
#include "ui/theme/AfterPaints.h"
#include "ui/theme/FloatingControlPainter.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMetaProperty>

namespace kestrum {

namespace {

using Menu = LibraryToolbarFilters::Menu;

// The order here is the left-to-right order of the filter buttons. The constructor and refresh()
// both walk this array, so a Menu value left out gets no button and filterMenu() returns null for
// it.
constexpr Menu allMenus[] = {Menu::generalCategory,       Menu::generalSource,      Menu::categorySectionSource,
                             Menu::sourceSectionCategory, Menu::screenshotCategory, Menu::screenshotSource};
constexpr int logoLeading = 8;
constexpr int sortWidth = 155;
// The widgets carry room for their shadows; the gaps between surfaces stay 10.
constexpr int shadow = FloatingControlPainter::kShadowMargin;

} // namespace

LibraryToolbarView::LibraryToolbarView(LibraryToolbarState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_logo = new ToolbarLogoRow(this);

    m_row = new QHBoxLayout(this);
    // Each surface sits `shadow` inside its widget, so two neighbours add 2 * shadow to this
    // spacing and 10 remains visible between them.
    m_row->setSpacing(10 - 2 * shadow);
    m_search = new ToolbarSearchField(this);
    m_row->addWidget(m_search, 1);
    m_refreshLater = new AfterPaints([this] { refresh(); }, this);
    connect(m_search, &ToolbarSearchField::edited, this, [this](const QString& text) {
        // The flag is up only during the setter, so a change signal arriving inside it makes
        // refresh() postpone itself. Clearing the field goes without the flag and refreshes at
        // once.
        m_typing = true;
        m_state.setSearchText(text);
        m_typing = false;
    });
    connect(m_search, &ToolbarSearchField::cleared, this, [this] { m_state.setSearchText(QString()); });

    for (Menu menu : allMenus) {
        const auto spec = LibraryToolbarFilters::spec(menu);
        auto* button = new ToolbarMenuButton(spec.symbol, spec.width, this);
        button->setProvider([this, menu] {
            QList<ToolbarMenuButton::Entry> entries;
            const AppLanguage language = m_state.language();
            const std::optional<QString> chosen = LibraryToolbarFilters::selection(m_state, menu);
            // std::nullopt means no filter, so this first entry is checked exactly when nothing is
            // chosen. A chosen value that is missing from the list below leaves no entry checked.
            entries.append({L10n::text(LibraryToolbarFilters::spec(menu).allTitleKey, language), !chosen,
                            [this, menu] { LibraryToolbarFilters::setSelection(m_state, menu, std::nullopt); }});
            for (const QString& value : LibraryToolbarFilters::values(m_state, menu)) {
                entries.append({LibraryToolbarFilters::displayValue(menu, value, language),
                                chosen && *chosen == value,
                                [this, menu, value] { LibraryToolbarFilters::setSelection(m_state, menu, value); }});
            }
            return entries;
        });
        m_menus.insert(menu, button);
        m_row->addWidget(button);
    }

    m_sort = new ToolbarMenuButton(QStringLiteral("arrow.up.arrow.down"), sortWidth, this);
    m_sort->setProvider([this] {
        QList<ToolbarMenuButton::Entry> entries;
        for (PromptSort sort : allPromptSorts())
            entries.append({L10n::text(rawValue(sort), m_state.language()), sort == m_state.sort(),
                            [this, sort] { m_state.setSort(sort); }});
        return entries;
    });
    m_row->addWidget(m_sort);

    m_clearAll = new ToolbarClearAllButton(this);
    connect(m_clearAll, &QAbstractButton::clicked, this, [this] { LibraryToolbarFilters::clearAll(m_state); });
    m_row->addWidget(m_clearAll);

    // Any change of the state redraws what depends on it.
    const QMetaObject* meta = m_state.metaObject();
    const QMetaMethod refreshSlot = metaObject()->method(metaObject()->indexOfSlot("refresh()"));
    // Starting at propertyOffset() skips inherited properties such as objectName. The slot is
    // looked up by its signature, so refresh() must stay a slot without parameters, and a property
    // needs a NOTIFY signal to be followed.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        connect(&m_state, meta->property(i).notifySignal(), this, refreshSlot);
    refresh();
}

int LibraryToolbarView::controlsLeading() const
{
    return m_row->contentsMargins().left() + shadow;
}

QSize LibraryToolbarView::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), stripHeight);
}

void LibraryToolbarView::refresh()
{
    if (m_typing) {
        m_refreshLater->schedule();
        return;
    }
    const AppLanguage language = m_state.language();
    const bool collapsed = m_state.sidebarCollapsed();
    // Taking off the shadow lines up the surfaces, not the widgets: expanded, the search widget
    // starts at 256 - shadow and its surface at 256. The right margin is the same in both states.
    m_row->setContentsMargins((collapsed ? collapsedLeading : expandedLeading) - shadow, 0, collapsedLeading - shadow, 0);
    m_logo->setVisible(!collapsed);
    placeLogo();

    m_search->setText(m_state.searchText());
    m_search->setPlaceholder(L10n::text(QStringLiteral("search"), language));

    const QList<Menu> visible = LibraryToolbarFilters::visibleMenus(m_state);
    for (Menu menu : allMenus) {
        ToolbarMenuButton* button = m_menus.value(menu);
        const QString title = LibraryToolbarFilters::title(m_state, menu);
        button->setTitle(title);
        button->setHelpText(title);
        button->setVisible(visible.contains(menu));
    }
    m_sort->setTitle(L10n::text(rawValue(m_state.sort()), language));
    m_sort->setHelpText(L10n::text(QStringLiteral("sort"), language));
    m_clearAll->setLabel(L10n::text(QStringLiteral("clearAll"), language));
    m_clearAll->setVisible(LibraryToolbarFilters::hasActiveFilters(m_state));
}

// The logo is outside the row layout, so it is placed by hand after each refresh and resize. It is
// centred in the 52-high strip (a 20-high hint gives y = 16) and lowered beneath its siblings, so
// it cannot cover a control.
void LibraryToolbarView::placeLogo()
{
    const QSize hint = m_logo->sizeHint();
    m_logo->setGeometry(logoLeading, (height() - hint.height()) / 2, hint.width(), hint.height());
    m_logo->lower();
}

void LibraryToolbarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeLogo();
}

} // namespace kestrum
