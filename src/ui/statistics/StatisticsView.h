#pragma once

#include "core/stats/LibraryStatistics.h"

#include <QPointer>
#include <QScrollArea>

class QVBoxLayout;

namespace kestrum {

class AppModelContainer;
class ModelContext;

// The statistics window's content: header, the four cards, the breakdowns
// by type, category and source, and the footer; or the empty state. It only
// reads, and recomputes after every store change and language change.
class StatisticsView : public QScrollArea {
    Q_OBJECT
public:
    // `storeChanges` announces committed writes; may be null.
    StatisticsView(ModelContext& context, AppModelContainer* storeChanges, QWidget* parent = nullptr);

    const LibraryStatistics& statistics() const { return m_statistics; }
    // Recomputes and rebuilds now.
    void refresh();

    QSize sizeHint() const override { return {640, 520}; }

private:
    void scheduleRefresh();
    void rebuild();

    ModelContext& m_context;
    LibraryStatistics m_statistics;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_refreshPending = false;
};

} // namespace kestrum
