#pragma once

#include <QWidget>

class QLabel;

namespace kestrum {

class SymbolView;

// The bar over a section of the sectioned view: symbol, upper-case title
// and a count badge.
class PromptSectionHeader : public QWidget {
    Q_OBJECT
public:
    PromptSectionHeader(const QString& symbol, QWidget* parent = nullptr);
    void update(const QString& title, const QString& countText);
    QLabel* titleLabel() const { return m_title; }
    QLabel* countLabel() const { return m_count; }

private:
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace kestrum
