#pragma once

#include "MenuControlButton.h"

namespace kestrum {

// A pull-down menu of the library toolbar: a menu control of a fixed width
// with a symbol and a title. Entry texts are plain: "&" is shown, never taken
// for a mnemonic.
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

    int controlWidth() const { return m_controlWidth; }

    static constexpr int controlHeight = 36;

    QSize sizeHint() const override;

private:
    int m_controlWidth;
};

} // namespace kestrum
