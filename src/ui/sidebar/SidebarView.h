#pragma once

#include "SidebarNamePopover.h"
#include "core/sidebar/SidebarModel.h"

#include <QHash>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QLabel;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace kestrum {

class AfterPaints;
class CategoryRowView;
class ShowAllTagsButton;
class SidebarBottomBar;
class SidebarEntryRow;
class SidebarNamePopover;
class SidebarRowButton;
class SidebarSectionHeader;
class SourceRowView;
class TagRowView;

// The library window's sidebar column: the library rows, then in a scroll
// area the types, sources, categories and tags sections, and the bottom
// bar. It shows SidebarModel's state and forwards every action to it; the
// rows of a section are kept while their names stay, so an open popover
// survives a redraw.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    // What the bottom bar and the show-all button open. An empty command
    // does nothing (as when the shell is gone).
    struct Commands {
        std::function<void()> settings;
        std::function<void()> backups;
        std::function<void()> statistics;
        std::function<void()> allTags;
        // The shell's window actions, looked up at each click.
        static Commands shell();
    };

    SidebarView(SidebarModel& model, Commands commands, QWidget* parent = nullptr);
    ~SidebarView() override;

    SidebarModel& model() const { return m_model; }
    void setCommands(Commands commands) { m_commands = std::move(commands); }
    // Redraws now (the content view calls it with its own refresh).
    void refresh();

    QLabel* libraryTitle() const { return m_title; }
    const QList<SidebarRowButton*>& libraryRows() const { return m_libraryRows; }
    const QList<SidebarRowButton*>& typeRows() const { return m_typeRows; }
    SidebarSectionHeader* header(SidebarModel::Section section) const;
    QWidget* section(SidebarModel::Section section) const;
    QList<SourceRowView*> sourceRows() const;
    QList<CategoryRowView*> categoryRows() const;
    QList<TagRowView*> tagRows() const;
    ShowAllTagsButton* showAllButton() const { return m_showAll; }
    SidebarBottomBar* bottomBar() const { return m_bottom; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // Eases the tag rows' height out to a changed list of tags (0.2 s).
    QVariantAnimation* tagsAnimation() const { return m_tagsAnimation; }
    // The add popover while it is open.
    SidebarNamePopover* addPopover() const { return m_addPopover; }
    // The delete confirmation while it is up.
    QMessageBox* openMessage() const { return m_message; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct ListSection {
        QWidget* box = nullptr;
        SidebarSectionHeader* header = nullptr;
        QWidget* rows = nullptr;
        QVBoxLayout* rowLayout = nullptr;
        QStringList names;
        QHash<QString, SidebarEntryRow*> byName;
    };

    void scheduleRefresh();
    void buildListSection(ListSection& s, const QString& symbol, bool searchable, QVBoxLayout* into);
    void refreshSearchable(SidebarModel::Searchable which);
    void refreshTags();
    void queueIconLookup(const QString& source, const QString& identifier);
    void lookUpNextIcon();
    // Makes the rows of `names` (keeping existing ones) in order.
    template <typename Make>
    void syncRows(ListSection& s, const QStringList& names, Make make);
    void openAdd(SidebarModel::Searchable which);
    void askDelete(SidebarModel::Kind kind);
    void connectEntry(SidebarEntryRow* row, SidebarModel::Kind kind);
    QString text(const char* key) const;

    SidebarModel& m_model;
    Commands m_commands;
    QLabel* m_title = nullptr;
    QList<SidebarRowButton*> m_libraryRows;
    QList<SidebarRowButton*> m_typeRows;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_typesBox = nullptr;
    SidebarSectionHeader* m_typesHeader = nullptr;
    QWidget* m_typesRows = nullptr;
    ListSection m_sources;
    // Sources whose application icon is still to be looked up, with their
    // application's identifier.
    QMap<QString, QString> m_iconLookups;
    ListSection m_categories;
    ListSection m_tags;
    ShowAllTagsButton* m_showAll = nullptr;
    QVariantAnimation* m_tagsAnimation = nullptr;
    SidebarBottomBar* m_bottom = nullptr;
    QPointer<SidebarNamePopover> m_addPopover;
    QPointer<QMessageBox> m_message;
    std::optional<AppLanguage> m_rowsLanguage;
    bool m_refreshScheduled = false;
    AfterPaints* m_refreshLater = nullptr;
};

} // namespace kestrum
