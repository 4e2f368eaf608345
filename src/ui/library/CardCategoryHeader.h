#pragma once

#include "core/settings/AppLanguage.h"

#include <QWidget>

namespace kestrum {

class ElidedLabel;
class SymbolView;

// The category group of a card's header: the category's symbol (faint), the
// label "CATEGORY: Name" in bold on one line, and a small dot in the
// category's own colour when the user gave it one.
class CardCategoryHeader : public QWidget {
    Q_OBJECT
public:
    // Compact cards draw the symbol at font size 11 with spacing 6,
    // comfortable ones at 12 with spacing 7.
    CardCategoryHeader(qreal symbolFontSize, int spacing, QWidget* parent = nullptr);

    // Reads the icon and the colour afresh (they follow the user's edits).
    void setCategory(const QString& category, AppLanguage language);

    QString labelText() const;
    // The dot's colour; invalid when there is no dot.
    QColor dotColor() const { return m_dotColor; }
    QString symbol() const;

    static constexpr int dotSide = 7;

protected:
    void changeEvent(QEvent* event) override;

private:
    SymbolView* m_symbol;
    ElidedLabel* m_label;
    QWidget* m_dot;
    QColor m_dotColor;
};

} // namespace kestrum
