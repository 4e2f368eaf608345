#pragma once

#include <QAbstractButton>

namespace kestrum {

// A 28 × 28 button of the page bar: a page number (the current page filled
// with the accent colour) or a chevron on the floating surface, dimmed while
// disabled.
class PageButton : public QAbstractButton {
    Q_OBJECT
public:
    // `symbol` empty: a page number showing `text`.
    PageButton(const QString& text, const QString& symbol, QWidget* parent = nullptr);

    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    bool m_current = false;
};

} // namespace kestrum
