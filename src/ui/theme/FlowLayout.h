#pragma once

#include <QLayout>
#include <QList>

namespace kestrum {

// Places its items left to right and starts a new row when the next item
// would cross the right edge. One spacing serves between neighbours and
// between rows. Every item gets its size hint: the first item of a row never
// wraps (a too-wide one sits alone and overhangs), an item ending exactly on
// the right edge stays in its row, and each row is as tall as its tallest
// item, with shorter items hanging from the row's top.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    // The size the items need in `width`; a negative width puts them all in
    // one row and reports that row's width (one spacing after each item).
    static QSize measure(const QList<QSize>& sizes, int width, int spacing);

    void setFlowSpacing(int spacing);
    int flowSpacing() const { return m_spacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSize> itemSizes() const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
};

} // namespace kestrum
