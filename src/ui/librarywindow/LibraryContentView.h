#pragma once

#include "core/library/LibrarySelection.h"
#include "core/library/PromptDisplayMode.h"

#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

namespace kestrum {

class BusyOverlay;
class HotkeyHintView;
class LibraryCollectionContent;
class LibraryCollectionHeader;
class LibraryWindowModel;
class SidebarModel;
class SidebarView;
class SidebarToggleButton;
class UserDefaults;

// The library window's content: the sidebar column, a divider and the
// collection column (header, prompts, hot-key hint line). Made once with the
// window and kept while it is hidden, so the scroll position and the search
// survive closing and showing again.
//
// The constructor makes only the frame and a spinner, so the window shows at
// once; the sidebar, the header and the collection are made in the turns of
// the event loop that follow, one part per turn. Asking for a part (or for
// refreshNow()) makes what is missing at once.
class LibraryContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 240;

    LibraryContentView(LibraryWindowModel& model, UserDefaults& defaults, QWidget* parent = nullptr);
    ~LibraryContentView() override;

    LibraryWindowModel& model() { return m_model; }
    PromptDisplayMode displayMode() const;

    bool sidebarCollapsed() const { return m_collapsed; }
    // Narrows the sidebar's column to nothing (or widens it back) in a
    // 0.25 s ease-out; the sidebar keeps its width and is cut away.
    void setSidebarCollapsed(bool collapsed);
    QVariantAnimation* collapseAnimation() const { return m_collapseAnimation; }

    LibraryCollectionHeader* header() { return built().m_header; }
    LibraryCollectionContent* content() { return built().m_content; }
    SidebarView* sidebar() { return built().m_sidebar; }
    SidebarModel& sidebarModel() { return *built().m_sidebarModel; }
    QWidget* sidebarColumn() const { return m_sidebarColumn; }
    HotkeyHintView* hintLine() { return built().m_hint; }
    SidebarToggleButton* sidebarToggle() const { return m_toggle; }
    // Over the whole content while a sidebar rename or delete is written:
    // it takes every click and key, so no card of a prompt being deleted
    // can be used meanwhile.
    BusyOverlay* busyOverlay() { return built().m_busy; }

    // Whether every part is made.
    bool isBuilt() const { return m_stage == Stage::done; }
    // The spinner the frame shows until the collection is made.
    QWidget* placeholder() const { return m_placeholder; }
    // The confirmation or error shown last, while it is up.
    QMessageBox* openMessage() const { return m_message; }

    // Redraws now instead of on the next turn of the event loop.
    void refreshNow();

signals:
    // The user opened a prompt (a card or a screenshot tile).
    void openPromptRequested(const QUuid& id);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The parts made after the frame, in this order; the collection is made
    // in one turn and shows its first list in the next.
    enum class Stage { sidebar, header, collection, firstList, done };

    // Makes the next part; false once all are made.
    bool buildNextStage();
    void scheduleNextStage();
    void buildSidebar();
    void buildHeader();
    void buildCollection();
    // Puts the made collection in the spinner's place and fills it.
    void showCollection();
    LibraryContentView& built();
    void attachTitlebar();
    void scheduleRefresh();
    // The sidebar's refresh in a turn of its own, once however often asked.
    void scheduleSidebarRefresh();
    // The header, the prompts and the hint line (refreshNow() less the sidebar).
    void refreshCollection();
    void askDeleteSelected();
    void showError(const QString& message);

    LibraryWindowModel& m_model;
    UserDefaults& m_defaults;
    QWidget* m_sidebarColumn = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_collection = nullptr;
    QWidget* m_placeholder = nullptr;
    Stage m_stage = Stage::sidebar;
    SidebarModel* m_sidebarModel = nullptr;
    SidebarView* m_sidebar = nullptr;
    LibraryCollectionHeader* m_header = nullptr;
    LibraryCollectionContent* m_content = nullptr;
    HotkeyHintView* m_hint = nullptr;
    SidebarToggleButton* m_toggle = nullptr;
    QVariantAnimation* m_collapseAnimation = nullptr;
    BusyOverlay* m_busy = nullptr;
    QPointer<QMessageBox> m_message;
    bool m_collapsed = false;
    bool m_refreshScheduled = false;
    bool m_sidebarRefreshScheduled = false;
};

} // namespace kestrum
