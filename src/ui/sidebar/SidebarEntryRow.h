#pragma once

#include "SidebarNamePopover.h"
#include "core/settings/AppLanguage.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QMenu;

namespace kestrum {

class SidebarColorPopover;
class SidebarNamePopover;

// The frame shared by the sidebar's category, tag and source rows: the
// rounded fill (active when selected, hover under the pointer), a click
// anywhere selects, the count badge at the right, an optional colour dot
// before it, a context menu and the rename popover. Subclasses draw the
// content and fill the menu. Every name is drawn as plain text.
class SidebarEntryRow : public QWidget {
    Q_OBJECT
public:
    SidebarEntryRow(const QString& name, AppLanguage language, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    std::optional<qint64> count() const { return m_count; }
    QString countText() const;
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    // No count: not known yet.
    void setCount(std::optional<qint64> count);
    void setSelected(bool selected);

    // The row's context menu, made anew (the caller owns it).
    QMenu* makeContextMenu(QWidget* parent);
    // Opens the rename popover seeded with the name as shown.
    void startRename();
    SidebarNamePopover* renamePopover() const { return m_rename; }

    // The colour dot's rectangle; empty for rows without one.
    QRectF colorDotRect() const;

    QSize sizeHint() const override { return {200, 33}; }

signals:
    void selectRequested();
    void renameRequested(const QString& name);
    void deleteRequested();

protected:
    virtual bool hasColorDot() const { return false; }
    virtual QColor dotColor() const { return {}; }
    virtual QString dotToolTip() const { return {}; }
    virtual void openColorPopover() {}
    virtual QString renameTitle() const = 0;
    virtual QString renameSeed() const { return m_name; }
    virtual QString deleteKey() const = 0;
    // Between "rename" and the delete item: extra items of the row.
    virtual void addMenuItems(QMenu*) {}
    // Draws the content between the left inset and `right`.
    virtual void paintContent(QPainter& painter, const QRectF& area) = 0;

    AppLanguage language() const { return m_language; }
    QString text(const char* key) const;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString m_name;
    AppLanguage m_language;
    std::optional<qint64> m_count = 0;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_pressedOnDot = false;
    QPointer<SidebarNamePopover> m_rename;
};

} // namespace kestrum
