#pragma once

#include <QList>
#include <QString>
#include <functional>

class QMenu;
class QPainter;
class QPalette;
class QRect;
class QWidget;

namespace kestrum {

// What the pull-down controls of the toolbar and the tags window's filter row
// share: the menu entries, the menu they open and how the control is drawn.
namespace MenuControl {

struct Entry {
    QString text;
    bool checked = false;
    std::function<void()> choose;
    bool separatorAfter = false;
};

// A fresh menu of the entries, the chosen one checked; texts shown as plain
// text (an "&" is never taken for a mnemonic). The caller owns the menu.
QMenu* buildMenu(const QList<Entry>& entries, QWidget* parent);

// Opens `menu` just below the control drawn inside `control`'s shadow margin.
void popupBelow(QMenu* menu, QWidget* control);

// On the floating surface: a symbol, the title on one line (cut at the tail),
// room and a chevron; a wash while `down`. `widgetRect` includes the shadow margin.
void paint(QPainter& painter, const QRect& widgetRect, const QPalette& palette, bool down, const QString& symbol,
           const QString& title);

} // namespace MenuControl
} // namespace kestrum
