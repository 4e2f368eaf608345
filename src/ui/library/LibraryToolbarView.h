#pragma once

#include "core/library/LibraryToolbarFilters.h"

#include <QHash>
#include <QWidget>

class QHBoxLayout;

namespace kestrum {

class AfterPaints;
class LibraryToolbarState;
class ToolbarClearAllButton;
class ToolbarLogoRow;
class ToolbarMenuButton;
class ToolbarSearchField;

// The library window's toolbar strip, 52 high: the logo over the sidebar
// column (hidden while the sidebar is collapsed), then the search field, the
// filter menus that apply to the selection, the sort menu and, while anything
// is filtered, a clear-all button.
//
// It holds no state of its own: every control shows the shared toolbar state
// and writes the user's choices into it through its setters; it follows every
// change of the state at once.
class LibraryToolbarView : public QWidget {
    Q_OBJECT
public:
    explicit LibraryToolbarView(LibraryToolbarState& state, QWidget* parent = nullptr);

    static constexpr int stripHeight = 52;
    // Left edge of the controls with the sidebar expanded or collapsed.
    static constexpr int expandedLeading = 256;
    static constexpr int collapsedLeading = 16;

    LibraryToolbarState& state() const { return m_state; }
    ToolbarSearchField* searchField() const { return m_search; }
    ToolbarMenuButton* filterMenu(LibraryToolbarFilters::Menu menu) const { return m_menus.value(menu); }
    ToolbarMenuButton* sortMenu() const { return m_sort; }
    ToolbarClearAllButton* clearAllButton() const { return m_clearAll; }
    ToolbarLogoRow* logoRow() const { return m_logo; }
    // Left edge of the first control (the search field's surface).
    int controlsLeading() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Q_SLOT void refresh();
    void placeLogo();

    LibraryToolbarState& m_state;
    QHBoxLayout* m_row;
    ToolbarLogoRow* m_logo;
    ToolbarSearchField* m_search;
    QHash<LibraryToolbarFilters::Menu, ToolbarMenuButton*> m_menus;
    ToolbarMenuButton* m_sort;
    ToolbarClearAllButton* m_clearAll;
    // While the user's typing goes to the state: the field shows the text
    // already, and what follows it (the clear buttons) waits for the paint
    // of what the text changed.
    bool m_typing = false;
    AfterPaints* m_refreshLater;
};

} // namespace kestrum
