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
    QWidget* control() const { return m_control; }

private:
    SymbolView* m_symbol;
    QLabel* m_title;
    QWidget* m_control;
};

} // namespace kestrum
