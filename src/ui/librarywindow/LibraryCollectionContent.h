#pragma once

#include "PromptGridView.h"
#include "core/library/PromptDisplayMode.h"

#include <QStackedWidget>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kestrum {

class HotkeyHintView;
class LibraryWindowModel;
class PromptSectionHeader;
class ScreenshotMasonryView;
class SymbolView;

// The collection area below the header: an empty state, the screenshot
// grid, one grid of cards, or the sectioned view (text prompts a page at a
// time, then the prompts with a picture, then, in the archive, screenshots);
// a spinner while the model's first read is under way.
class LibraryCollectionContent : public QStackedWidget {
    Q_OBJECT
public:
    enum class Page { empty, screenshots, singleGrid, sectioned, loading };

    explicit LibraryCollectionContent(LibraryWindowModel& model, QWidget* parent = nullptr);

    // Shows the model's current list.
    void refresh(PromptDisplayMode mode);
    // Makes the cards of the shown grids that are in view, when the
    // estimates made too few (the list laid out already).
    void fillViewsNow();
    // Something a card shows may have changed other than through the rows
    // (a setting): the next refresh reads the cards' prompts again.
    void cardDataMayHaveChanged() { ++m_dataStamp; }

    Page page() const { return Page(currentIndex()); }
    PromptGridView* singleGrid() const { return m_single; }
    PromptGridView* textGrid() const { return m_textGrid; }
    PromptGridView* photoGrid() const { return m_photoGrid; }
    PromptGridView* screenshotSectionGrid() const { return m_shotGrid; }
    ScreenshotMasonryView* screenshotGrid() const { return m_masonry; }
    QPushButton* showMoreButton() const { return m_more; }
    QPushButton* showAllButton() const { return m_all; }
    QWidget* pagingControls() const { return m_paging; }
    QLabel* emptyTitle() const { return m_emptyTitle; }
    HotkeyHintView* emptyHint() const { return m_emptyHint; }
    QFrame* textSectionEmpty() const { return m_textEmpty; }
    QFrame* photoSectionEmpty() const { return m_photoEmpty; }
    HotkeyHintView* textSectionHint() const { return m_textHint; }
    HotkeyHintView* photoSectionHint() const { return m_photoHint; }
    QScrollArea* sectionedScroller() const { return m_sectionedScroll; }
    PromptSectionHeader* textSectionHeader() const { return m_textHeader; }
    PromptSectionHeader* photoSectionHeader() const { return m_photoHeader; }
    QScrollArea* singleScroller() const { return m_singleScroll; }

private:
    PromptCardActions actionsFor(const PromptCardData& data);
    QList<QUuid> idsOf(const QList<qsizetype>& positions);
    // For the comfortable balance, from the prompt's row and indexed text
    // as they are when its card is made.
    int estimatedHeight(const QUuid& id) const;
    void fillGrid(PromptGridView* grid, const QList<qsizetype>& positions, PromptDisplayMode mode);
    // Changes with the rows and with cardDataMayHaveChanged().
    quint64 dataStamp();

    LibraryWindowModel& m_model;
    SymbolView* m_emptySymbol = nullptr;
    QLabel* m_emptyTitle = nullptr;
    HotkeyHintView* m_emptyHint = nullptr;
    ScreenshotMasonryView* m_masonry = nullptr;
    QScrollArea* m_singleScroll = nullptr;
    PromptGridView* m_single = nullptr;
    QScrollArea* m_sectionedScroll = nullptr;
    PromptSectionHeader* m_textHeader = nullptr;
    PromptGridView* m_textGrid = nullptr;
    QFrame* m_textEmpty = nullptr;
    HotkeyHintView* m_textHint = nullptr;
    QWidget* m_paging = nullptr;
    QPushButton* m_more = nullptr;
    QPushButton* m_all = nullptr;
    PromptSectionHeader* m_photoHeader = nullptr;
    PromptGridView* m_photoGrid = nullptr;
    QFrame* m_photoEmpty = nullptr;
    HotkeyHintView* m_photoHint = nullptr;
    PromptSectionHeader* m_shotHeader = nullptr;
    PromptGridView* m_shotGrid = nullptr;
    quint64 m_dataStamp = 1;
    quint64 m_stampedRows = 0;
};

} // namespace kestrum
