#pragma once

#include "core/library/PromptCardData.h"
#include "core/library/PromptDisplayMode.h"
#include "core/librarywindow/PromptGridLayout.h"
#include "core/settings/AppLanguage.h"
#include "ui/library/PromptCardView.h"
#include "ui/librarywindow/PromptCardReserve.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace kestrum {

// A list of prompts as cards: two equal columns in the compact density, two
// height-balanced columns in the comfortable one. Cards are made only as the
// scroll area nears them, a batch at a time, and placed in a column as they
// are made. A card whose prompt is still among the first ones is kept (with
// its loaded content) when the list changes. A card whose prompt left them
// shows one that came in (of the same layout) instead of being replaced by a
// new widget: typing a search then only rebinds the cards in view.
class PromptGridView : public QWidget {
    Q_OBJECT
public:
    // A prompt's estimated height for the comfortable balance, asked for
    // only when its card is made: a long list costs what is shown of it.
    using HeightFor = std::function<int(const QUuid&)>;
    // A card's snapshot and actions, asked for only when the card is made
    // or refreshed.
    using DataFor = std::function<PromptCardData(const QUuid&)>;
    using ActionsFor = std::function<PromptCardActions(const PromptCardData&)>;
    // Content of a prompt's files already in memory, if any (see
    // PromptCardView::setData): a card made or rebound shows it at once.
    using KnownContentFor = std::function<std::optional<PromptCardContent>(const PromptCardData&)>;

    static constexpr int batchSize = 12;
    // Cards made in the turn a list is first shown, and at most in each
    // turn after it; those later turns stop once their TurnBudget is spent.
    // The first turn makes its slice whole: a page that fills its height at
    // once keeps its width (no scroll bar comes later).
    static constexpr int sliceSize = 4;

    PromptGridView(QScrollArea* scroller, QWidget* parent = nullptr);

    void setItems(const QList<QUuid>& items, PromptDisplayMode mode, AppLanguage language,
                  const std::optional<QString>& activeTag, const HeightFor& heightFor, const DataFor& dataFor,
                  const ActionsFor& actionsFor);

    qsizetype itemCount() const { return m_items.size(); }
    qsizetype builtCount() const { return m_built; }
    PromptDisplayMode mode() const { return m_mode; }
    // The made cards in item order.
    QList<PromptCardView*> cards() const;
    PromptCardView* cardFor(const QUuid& id) const;
    // Which column each made card is in (0 left, 1 right).
    int columnOf(qsizetype item) const;

    // What the cards' data was read under: a kept card whose prompt was read
    // under the same stamp shows it as it is, without reading it again.
    void setDataStamp(quint64 stamp) { m_dataStamp = stamp; }
    // These prompts' cards read their data again when next listed, whatever
    // the stamp.
    void forget(const QSet<QUuid>& ids)
    {
        for (const QUuid& id : ids)
            m_readUnder.remove(id);
    }

    // How cards read their files (set before the first items).
    void setContentLoader(PromptCardView::ContentLoader loader) { m_loader = std::move(loader); }
    void setKnownContent(KnownContentFor known) { m_known = std::move(known); }
    // Cards shown for another prompt than the one they were made for.
    quint64 reboundCount() const { return m_rebound; }

    // Makes cards until the made ones reach past the visible part.
    void fill();
    // Makes cards at once, laid out as they come, until the made ones reach
    // the visible part's end (setItems makes those in view by estimates).
    // The grid is laid out already.
    void fillViewNow();

private:
    void clearLayout();
    // `sliced`: stops once a TurnBudget is spent, one card made at least.
    void buildNext(qsizetype count, bool sliced);
    void giveColumnWidth(QWidget* card, int column) const;
    // A spare card now showing this prompt, or null when none fits.
    PromptCardView* takeSpare(const PromptCardData& data);
    void scheduleFill();
    bool needsMore() const;
    // How many of `items`, from the first, fill the visible part by their
    // estimated heights (all of them when the grid is not shown).
    qsizetype countInView(const QList<QUuid>& items);

    void keepHeight(bool keep);
    void growKeptHeight();

    QPointer<QScrollArea> m_scroller;
    QList<QUuid> m_items;
    PromptDisplayMode m_mode = PromptDisplayMode::comfortable;
    AppLanguage m_language = AppLanguage::en;
    std::optional<QString> m_activeTag;
    HeightFor m_heightFor;
    DataFor m_dataFor;
    ActionsFor m_actionsFor;
    PromptCardView::ContentLoader m_loader;
    KnownContentFor m_known;
    // Of the made cards, and the balance they leave for the next one.
    QList<int> m_columnOf;
    PromptGridLayout::Balance m_balance;
    // Estimated heights of the first items, asked for while counting those in view.
    QList<int> m_heightsAhead;

    QGridLayout* m_grid = nullptr;
    QHBoxLayout* m_columns = nullptr;
    QVBoxLayout* m_left = nullptr;
    QVBoxLayout* m_right = nullptr;
    QHash<QUuid, QPointer<PromptCardView>> m_cards;
    QHash<QUuid, quint64> m_readUnder; // by card: the stamp its data was read under
    quint64 m_dataStamp = 0;
    QList<PromptCardView*> m_order;
    PromptCardReserve m_reserve;
    quint64 m_rebound = 0;
    qsizetype m_built = 0;
    // Made in the following turns whether in view or not.
    qsizetype m_owed = 0;
    bool m_hadCards = false;
    bool m_fillScheduled = false;
    bool m_heightKept = false;
};

} // namespace kestrum
