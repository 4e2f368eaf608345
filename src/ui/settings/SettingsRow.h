#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace kestrum {

class SymbolView;

// A settings row: a symbol, a title with a colon in a fixed column, then the
// row's control and free space.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    SettingsRow(const QString& symbol, QWidget* control, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // The width the title needs, and the width of the title column (at least
    // 180; rows share one so their controls line up).
    int titleWidthHint() const;
    void setTitleWidth(int width);
    QWidget* control() const { return m_control; }

private:
    SymbolView* m_symbol;
    QLabel* m_title;
    QWidget* m_control;
};

} // namespace kestrum
