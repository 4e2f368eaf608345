#pragma once

#include "MenuControlButton.h"

namespace kestrum {

// A pull-down menu of the library toolbar: a menu control with a symbol and a
// title, of its given width, or wider when its title needs it (up to half as
// wide again; a longer name, which only a user's own can be, is cut with
// "…"). Entry texts are plain: "&" is shown, never taken for a mnemonic.
class ToolbarMenuButton : public MenuControlButton {
    Q_OBJECT
public:
    // `controlWidth` is the width of the control itself (the widget adds
    // room for its shadow).
    ToolbarMenuButton(const QString& symbol, int controlWidth, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return labelText(); }
    // The tooltip, shown exactly as given.
    void setHelpText(const QString& text);

    // The control's width now, for its title.
    int controlWidth() const { return m_controlWidth; }
    // The width a control needs to show `title` whole.
    static int neededWidth(const QString& title);

    static constexpr int controlHeight = 36;

    QSize sizeHint() const override;

private:
    const int m_baseWidth;
    int m_controlWidth;
};

} // namespace kestrum
