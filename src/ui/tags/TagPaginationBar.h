#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;

namespace kestrum {

class PageButton;

// The page bar of the tags window: previous, the visible page numbers with
// "..." for hidden runs, next. The buttons only ask for a page.
class TagPaginationBar : public QWidget {
    Q_OBJECT
public:
    explicit TagPaginationBar(QWidget* parent = nullptr);

    // `range` as TagPaging::visiblePageRange gives it.
    void setPages(const QList<int>& range, int currentPage, int totalPages);

    PageButton* previousButton() const { return m_previous; }
    PageButton* nextButton() const { return m_next; }
    // The labels in order: page numbers and "...".
    QStringList labels() const;
    PageButton* pageButton(int page) const;

signals:
    void pageRequested(int page);

private:
    QHBoxLayout* m_row = nullptr;
    PageButton* m_previous = nullptr;
    PageButton* m_next = nullptr;
    QList<QWidget*> m_items;
    int m_current = 0;
};

} // namespace kestrum
