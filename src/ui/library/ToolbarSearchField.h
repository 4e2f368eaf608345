#pragma once

#include "ui/theme/FloatingControlFrame.h"

class QLineEdit;

namespace kestrum {

class AfterPaints;
class SymbolButton;

// The toolbar's search field: a magnifier, a borderless one-line field and,
// while there is text, a clear button, on a floating-control surface. It
// takes all the width the toolbar leaves.
class ToolbarSearchField : public FloatingControlFrame {
    Q_OBJECT
public:
    explicit ToolbarSearchField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    SymbolButton* clearButton() const { return m_clear; }

    // Shows the text (without announcing an edit) and the clear button with it.
    void setText(const QString& text);
    void setPlaceholder(const QString& placeholder);

signals:
    // Every edit, with the whole text, as typed.
    void edited(const QString& text);
    void cleared();

private:
    QLineEdit* m_edit;
    SymbolButton* m_clear;
    AfterPaints* m_showClearLater;
};

} // namespace kestrum
