/*
 * Lays out a row of page buttons between two chevrons and reports clicks as page requests. A click
 * does not change the bar: the owner answers with setPages, which rebuilds the middle items and
 * sets which chevrons are enabled. Page indexes are zero-based throughout, and only the labels
 * count from one.
 */
#include "TagPaginationBar.h"

#include "PageButton.h"
#include "core/markdown/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kestrum {

TagPaginationBar::TagPaginationBar(QWidget* parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4 - 2 * 3); // the buttons' shadow margins overlap
    m_previous = new PageButton(QString(), QStringLiteral("chevron.left"), this);
    m_next = new PageButton(QString(), QStringLiteral("chevron.right"), this);
    m_row->addWidget(m_previous);
    m_row->addWidget(m_next);
    connect(m_previous, &QAbstractButton::clicked, this, [this] {
        if (m_current > 0)
            emit pageRequested(m_current - 1);
    });
    // No upper bound is checked here; setPages disables this button on the last page.
    connect(m_next, &QAbstractButton::clicked, this, [this] { emit pageRequested(m_current + 1); });
}

// A negative entry in the range stands for a gap. For {0, -1, 4, 5, 6} with current page 5 of 20,
// the labels are 1, ..., 5, 6, 7, the button "6" is marked current, and both chevrons are enabled.
// An empty range leaves just the chevrons.
void TagPaginationBar::setPages(const QList<int>& range, int currentPage, int totalPages)
{
    m_current = currentPage;
    // Later: the request may come from one of these buttons' own click.
    for (QWidget* item : std::as_const(m_items)) {
        m_row->removeWidget(item);
        // Deletion waits for the event loop, so the old item is hidden now or it would still show
        // beside the new ones.
        item->hide();
        item->deleteLater();
    }
    m_items.clear();
    // Position 0 holds the previous chevron. Each insertion pushes the next chevron right, so it
    // stays last.
    int at = 1;
    for (int page : range) {
        QWidget* item;
        if (page < 0) {
            auto* gap = new QLabel(QStringLiteral("..."), this);
            gap->setFont(systemFont(11));
            gap->setAlignment(Qt::AlignCenter);
            gap->setFixedWidth(20);
            QPalette secondary = gap->palette();
            secondary.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
            gap->setPalette(secondary);
            item = gap;
        } else {
            auto* button = new PageButton(QString::number(page + 1), QString(), this);
            button->setCurrent(page == currentPage);
            connect(button, &QAbstractButton::clicked, this, [this, page] { emit pageRequested(page); });
            item = button;
        }
        m_row->insertWidget(at++, item);
        m_items.append(item);
    }
    m_previous->setEnabled(currentPage > 0);
    m_next->setEnabled(currentPage < totalPages - 1);
}

QStringList TagPaginationBar::labels() const
{
    QStringList out;
    for (QWidget* item : m_items) {
        if (auto* button = qobject_cast<PageButton*>(item))
            out.append(button->text());
        else if (auto* label = qobject_cast<QLabel*>(item))
            out.append(label->text());
    }
    return out;
}

// Finds the button by its label, so page 4 matches "5". Gaps are QLabels and fail the cast; a page
// inside a hidden run gives nullptr.
PageButton* TagPaginationBar::pageButton(int page) const
{
    for (QWidget* item : m_items) {
        auto* button = qobject_cast<PageButton*>(item);
        if (button && button->text() == QString::number(page + 1))
            return button;
    }
    return nullptr;
}

} // namespace kestrum
