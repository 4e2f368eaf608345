#pragma once

#include "core/stats/LibraryStatistics.h"
#include "core/stats/LibraryStatisticsTally.h"

#include <QPointer>
#include <QScrollArea>

class QVBoxLayout;

namespace kestrum {

class LibraryRowsSource;

// The statistics window's content: header, the four cards, the breakdowns
// by type, category and source, and the footer; or the empty state. The
// figures are computed from the library's shared rows in short slices
// between other events, only while the view is shown: a hidden view
// computes nothing and catches up when it is shown again. It redraws after a
// change of language.
class StatisticsView : public QScrollArea {
    Q_OBJECT
public:
    explicit StatisticsView(LibraryRowsSource& rows, QWidget* parent = nullptr);

    const LibraryStatistics& statistics() const { return m_statistics; }
    // The figures shown were computed from the rows as they are now.
    bool isCurrent() const { return m_hasFigures && !m_stale && !m_computing; }
    // Rows added to the figures in one turn of the event loop.
    static constexpr qsizetype kSliceRows = 4000;

    // Computes again from the rows, a slice per turn.
    void refresh();

    QSize sizeHint() const override { return {640, 520}; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onRowsChanged();
    void scheduleRefresh();
    void rebuild();
    void tallySlice(quint64 generation);

    LibraryRowsSource& m_rows;
    LibraryStatistics m_statistics;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_refreshPending = false;
    // The rows changed since the figures were computed.
    bool m_stale = true;
    bool m_computing = false;
    bool m_hasFigures = false;
    // The language changed while hidden.
    bool m_rebuildPending = false;
    quint64 m_generation = 0;
    LibraryStatisticsTally m_tally;
    qsizetype m_next = 0; // the next row to add
};

} // namespace kestrum
