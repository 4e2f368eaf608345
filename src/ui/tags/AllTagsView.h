#pragma once

#include "core/settings/AppLanguage.h"
#include "core/tagmanager/AllTagsModel.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

class QScrollArea;
class QStackedWidget;

namespace kestrum {

class AllTagsFilterRow;
class BusyOverlay;
class FloatingTextButton;
class FlowLayout;
class LibraryRowsSource;
class ModelContext;
class TagBadge;
class TagPaginationBar;
class UserDefaults;

// The content of the tags window: header with Close, search field, filter
// row, the badges of the current page (or a spinner, or "No tags found"),
// and the footer with the count and the page bar. The list loads when the
// view is first shown. Choosing a badge announces its name with
// `tagChosen`, then asks to be dismissed.
class AllTagsView : public QWidget {
    Q_OBJECT
public:
    AllTagsView(ModelContext& context, UserDefaults& defaults, LibraryRowsSource& rows, AppLanguage language,
                QWidget* parent = nullptr);

    AllTagsModel& model() { return m_model; }

    QLineEdit* searchField() const { return m_search; }
    QWidget* searchClearButton() const { return m_clearSearch; }
    AllTagsFilterRow* filterRow() const { return m_filters; }
    FloatingTextButton* closeButton() const { return m_close; }
    QLabel* countLabel() const { return m_count; }
    TagPaginationBar* paginationBar() const { return m_pages; }
    // What the grid area shows now: the spinner, the empty state or the badges.
    enum class GridState { loading, empty, grid };
    GridState gridState() const;
    QList<TagBadge*> badges() const;
    TagBadge* badge(const QString& display) const;
    // The open delete confirmation, if any.
    QMessageBox* deleteConfirmation() const { return m_confirmation; }
    // Shown while a rename or delete is written.
    BusyOverlay* busyOverlay() const { return m_busy; }

    // Badge actions, as the grid wires them.
    void chooseTag(const TagEntry& entry);
    void confirmDelete(const TagEntry& entry);

signals:
    void tagChosen(const QString& name);
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeSearchBar();
    QWidget* makeGridArea();
    QWidget* makeFooter();
    void showEntries();
    void showPage();
    // Shows the page's badges still hidden, as many as a turn allows, and
    // the rest in the turns after.
    void showBadges();

    UserDefaults& m_defaults;
    AllTagsModel m_model;
    bool m_started = false;
    BusyOverlay* m_busy = nullptr;

    FloatingTextButton* m_close = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_clearSearch = nullptr;
    AllTagsFilterRow* m_filters = nullptr;
    QStackedWidget* m_gridArea = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_gridContent = nullptr;
    FlowLayout* m_flow = nullptr;
    QLabel* m_count = nullptr;
    TagPaginationBar* m_pages = nullptr;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace kestrum
