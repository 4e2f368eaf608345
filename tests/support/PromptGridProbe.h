#pragma once

#include "core/librarywindow/PromptGridLayout.h"
#include "ui/library/PromptCardView.h"
#include "ui/librarywindow/PromptGridView.h"

#include <QList>
#include <QUuid>

namespace kestrum::test {

// The column (0 left, 1 right) the comfortable balance gives each position
// of a whole list of cards of these heights.
inline QList<int> wholeListColumns(const QList<int>& heights)
{
    QList<int> columns(heights.size(), 0);
    for (qsizetype i : PromptGridLayout::masonryColumns(heights).right)
        columns[i] = 1;
    return columns;
}

// The columns of the cards a grid has made so far, in list order.
inline QList<int> madeColumns(const PromptGridView& grid)
{
    QList<int> columns;
    for (qsizetype i = 0; i < grid.builtCount(); ++i)
        columns.append(grid.columnOf(i));
    return columns;
}

// The prompts of the cards a grid shows.
inline QList<QUuid> madeIds(const PromptGridView& grid)
{
    QList<QUuid> ids;
    for (PromptCardView* card : grid.cards())
        ids.append(card->data().id);
    return ids;
}

} // namespace kestrum::test
