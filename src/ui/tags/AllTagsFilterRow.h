#pragma once

#include <QWidget>

class QPushButton;

namespace kestrum {

class AllTagsModel;
class FilterChipButton;

// The filter row of the tags window: the sort, source, category and prompt
// type menus and, while a filter or another order is in force, Clear all.
// Every choice also returns the list to its first page.
class AllTagsFilterRow : public QWidget {
    Q_OBJECT
public:
    explicit AllTagsFilterRow(AllTagsModel& model, QWidget* parent = nullptr);

    FilterChipButton* sortMenu() const { return m_sort; }
    FilterChipButton* sourceMenu() const { return m_source; }
    FilterChipButton* categoryMenu() const { return m_category; }
    FilterChipButton* promptTypeMenu() const { return m_type; }
    QWidget* clearAllButton() const { return m_clearAll; }

    // Chip texts and the clear-all button from the model.
    void refresh();

private:
    AllTagsModel& m_model;
    FilterChipButton* m_sort = nullptr;
    FilterChipButton* m_source = nullptr;
    FilterChipButton* m_category = nullptr;
    FilterChipButton* m_type = nullptr;
    QWidget* m_clearAll = nullptr;
};

} // namespace kestrum
