#pragma once

#include <QList>
#include <QWidget>

namespace kestrum {

// The summary cards in as many columns of at least 130 as the width allows,
// 10 apart, each row filling the width.
class StatCardGrid : public QWidget {
    Q_OBJECT
public:
    explicit StatCardGrid(QWidget* parent = nullptr);

    void addCard(QWidget* card);
    int columnCount(int width) const;
    // The narrowest a column may be: the widest card's own minimum.
    int columnWidth() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QList<QWidget*> m_cards;
};

} // namespace kestrum
