#pragma once

#include <QWidget>

class QLineEdit;
class QVariantAnimation;

namespace kestrum {

class SidebarIconButton;

// The header of a sidebar section: a chevron (down while open), the
// section's symbol and its title in capitals; a click toggles the section.
// The categories and sources headers also carry a search and an add button,
// and while searching turn into a search field with a close button.
class SidebarSectionHeader : public QWidget {
    Q_OBJECT
public:
    SidebarSectionHeader(const QString& symbol, bool searchable, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setExpanded(bool expanded, bool animated);
    bool isExpanded() const { return m_expanded; }
    // Searchable headers only.
    void setTexts(const QString& searchHelp, const QString& addHelp, const QString& closeHelp);
    void setSearch(bool active, const QString& text);
    bool isSearchMode() const { return m_searchMode; }

    QLineEdit* searchField() const { return m_field; }
    SidebarIconButton* searchButton() const { return m_searchButton; }
    SidebarIconButton* addButton() const { return m_addButton; }
    SidebarIconButton* closeButton() const { return m_closeButton; }

    QSize sizeHint() const override { return {200, 30}; }

signals:
    void toggled();
    void searchRequested();
    void addRequested();
    void searchTextEdited(const QString& text);
    void searchReturnPressed();
    void searchClosed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutChildren();
    void resizeEvent(QResizeEvent* event) override;

    QString m_symbol;
    QString m_title;
    bool m_searchable = false;
    bool m_expanded = true;
    bool m_searchMode = false;
    qreal m_angle = 90;
    QVariantAnimation* m_turn = nullptr;
    QLineEdit* m_field = nullptr;
    SidebarIconButton* m_searchButton = nullptr;
    SidebarIconButton* m_addButton = nullptr;
    SidebarIconButton* m_closeButton = nullptr;
};

} // namespace kestrum
