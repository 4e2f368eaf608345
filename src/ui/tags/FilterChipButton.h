#pragma once

#include "ui/library/MenuControlButton.h"

namespace kestrum {

// A menu of the tags window's filter row: a menu control that grows with the
// row, its width asked from the chip text. Entry texts are shown as plain text.
class FilterChipButton : public MenuControlButton {
    Q_OBJECT
public:
    explicit FilterChipButton(QWidget* parent = nullptr);

    void setChip(const QString& symbol, const QString& text) { setLabel(symbol, text); }
    QString symbol() const { return labelSymbol(); }
    QString chipText() const { return labelText(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace kestrum
