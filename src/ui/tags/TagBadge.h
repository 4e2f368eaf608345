#pragma once

#include "core/settings/AppLanguage.h"
#include "core/tagmanager/TagEntry.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QMenu;

namespace kestrum {

class TagBadgeColorPicker;
class TagRenamePopover;
class UserDefaults;

// One group of the tags window: "#" and the name in a tinted capsule, in the
// tag's colour. A click chooses the tag; the context menu opens it, renames
// it (a small popover), recolours it (the colour popover) or asks to delete
// it. The badge changes nothing itself: it reports through its signals.
class TagBadge : public QWidget {
    Q_OBJECT
public:
    TagBadge(const TagEntry& entry, AppLanguage language, UserDefaults& defaults, QWidget* parent = nullptr);
    ~TagBadge() override;

    const TagEntry& entry() const { return m_entry; }
    // The entry's loaded colour changed in place (after a recolour).
    void setEntryColorHex(const QString& hex);

    // The user's colour for the name, else the loaded colour, else the
    // accent colour; a stored text that is not a colour gives the accent.
    QColor tagColor() const;
    bool isHovered() const { return m_hovered; }

    // The context menu's entries, as shown (tests and the menu use these).
    QMenu* buildContextMenu(QWidget* parent);
    void openRenamePopover();
    void openColorPicker();
    TagRenamePopover* renamePopover() const;
    TagBadgeColorPicker* colorPicker() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void selected();
    void renameRequested(const QString& newName);
    void deleteRequested();
    void colorChosen(const QString& hex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont nameFont() const;
    QFont hashFont() const;
    QPoint popupPosition() const;

    TagEntry m_entry;
    AppLanguage m_language;
    UserDefaults& m_defaults;
    bool m_hovered = false;
    QPointer<TagRenamePopover> m_rename;
    QPointer<TagBadgeColorPicker> m_picker;
};

} // namespace kestrum
