#pragma once

#include "core/library/LibrarySelection.h"
#include "core/library/PromptDisplayMode.h"

#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QWidget>



namespace kestrum {

class HotkeyHintView;
class LibraryCollectionContent;
class LibraryCollectionHeader;
class LibraryWindowModel;
class SidebarModel;
class SidebarView;
class SymbolButton;
class UserDefaults;

// The library window's content: the sidebar column, a divider and the
// collection column (header, prompts, hot-key hint line). Made once with the
// window and kept while it is hidden, so the scroll position and the search
// survive closing and showing again.
class LibraryContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 240;

    LibraryContentView(LibraryWindowModel& model, UserDefaults& defaults, QWidget* parent = nullptr);
    ~LibraryContentView() override;

    LibraryWindowModel& model() { return m_model; }
    PromptDisplayMode displayMode() const;

    bool sidebarCollapsed() const { return m_collapsed; }
    void setSidebarCollapsed(bool collapsed);

    LibraryCollectionHeader* header() const { return m_header; }
    LibraryCollectionContent* content() const { return m_content; }
    SidebarView* sidebar() const { return m_sidebar; }
    SidebarModel& sidebarModel() const { return *m_sidebarModel; }
    QWidget* sidebarColumn() const { return m_sidebarColumn; }
    HotkeyHintView* hintLine() const { return m_hint; }
    SymbolButton* sidebarToggle() const { return m_toggle; }
    // The confirmation or error shown last, while it is up.
    QMessageBox* openMessage() const { return m_message; }

    // Redraws now instead of on the next turn of the event loop.
    void refreshNow();

signals:
    // The user opened a prompt (a card or a screenshot tile).
    void openPromptRequested(const QUuid& id);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleRefresh();
    void askDeleteSelected();
    void showError(const QString& message);

    LibraryWindowModel& m_model;
    UserDefaults& m_defaults;
    QWidget* m_sidebarColumn = nullptr;
    QWidget* m_divider = nullptr;
    SidebarModel* m_sidebarModel = nullptr;
    SidebarView* m_sidebar = nullptr;
    LibraryCollectionHeader* m_header = nullptr;
    LibraryCollectionContent* m_content = nullptr;
    HotkeyHintView* m_hint = nullptr;
    SymbolButton* m_toggle = nullptr;
    QPointer<QMessageBox> m_message;
    bool m_collapsed = false;
    bool m_refreshScheduled = false;
};

} // namespace kestrum
