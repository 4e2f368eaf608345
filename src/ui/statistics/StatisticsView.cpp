/*
 * Shows library statistics in a scroll area and keeps them up to date with the shared rows. A
 * change of rows marks the figures stale; while the view is visible, scheduleRefresh leads to
 * refresh, which starts a tally that tallySlice carries on over several event loop turns. Only a
 * finished tally replaces m_statistics, and rebuild then makes the whole column of widgets anew
 * from it. A hidden view just records in its flags what is due, and showEvent acts on them. All of
 * this state relies on running in the view's own thread.
 */
#include "StatisticsView.h"

#include "core/l10n/CategoryIconManager.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/librarywindow/LibraryRecord.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/settings/UserDefaults.h"
#include "ui/library/CardPalette.h"
#include "ui/library/ElidedLabel.h"
#include "ui/library/SymbolView.h"
#include "ui/settings/UiText.h"
#include "ui/statistics/StatBarRow.h"
#include "ui/statistics/StatCard.h"
#include "ui/statistics/StatCardGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrum {

namespace {

// A container on a tinted rounded background.
class TintedBox : public QWidget {
public:
    TintedBox(qreal radius, QWidget* parent)
        : QWidget(parent)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(CardPalette::withAlpha(KestrumTheme::accent(), 0.06));
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    qreal m_radius;
};

// The count badge of a section header.
class CountBadge : public QLabel {
public:
    CountBadge(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(UiText::font(10, QFont::Bold));
        setContentsMargins(8, 3, 8, 3);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, KestrumTheme::accent());
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner scope ends this painter before QLabel opens its own on the same widget;
            // two active painters on one widget are not allowed. The label's text then lands on
            // top of the pill.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(CardPalette::withAlpha(KestrumTheme::accent(), 0.12));
            const QRectF r = QRectF(rect());
            // A radius of half the height makes the ends full semicircles at whatever height the
            // font gives.
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
        QLabel::paintEvent(event);
    }
};

// The switch has no default, so a compiler can warn when a new capture type is not handled. The
// return after it covers values outside the enumeration.
QString typeLabelKey(PromptCaptureType type)
{
    switch (type) {
    case PromptCaptureType::text:
        return QStringLiteral("textOnly");
    case PromptCaptureType::textWithScreenshot:
        return QStringLiteral("textScreenshot");
    case PromptCaptureType::screenshot:
        return QStringLiteral("screenshotOnly");
    }
    return QStringLiteral("textOnly");
}

QString typeSymbol(PromptCaptureType type)
{
    switch (type) {
    case PromptCaptureType::text:
        return QStringLiteral("doc.text");
    case PromptCaptureType::textWithScreenshot:
        return QStringLiteral("doc.richtext");
    case PromptCaptureType::screenshot:
        return QStringLiteral("photo");
    }
    return QStringLiteral("doc.text");
}

QWidget* sectionHeader(const QString& title, std::optional<qint64> count, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(UiText::label(title.toUpper(), 11, QFont::Bold, CardPalette::secondaryOpacity, row));
    // This tests whether a count was given, not its value: a count of 0 still gets a badge, and
    // only nullopt leaves it out.
    if (count)
        layout->addWidget(new CountBadge(LibraryStatistics::countText(*count), row));
    layout->addStretch(1);
    return row;
}

QWidget* footerItem(const QString& icon, const QString& label, const QString& value, QWidget* parent)
{
    auto* item = new QWidget(parent);
    // Each footer item carries this same object name, and its value label the name "value", so a
    // lookup by name has to go through the item to tell the values apart.
    item->setObjectName(QStringLiteral("footerItem"));
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(icon, 11, CardPalette::withAlpha(KestrumTheme::accent(), 0.7), item));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* valueLabel = UiText::label(value, 12, QFont::DemiBold, 1.0, item);
    valueLabel->setObjectName(QStringLiteral("value"));
    texts->addWidget(valueLabel);
    texts->addWidget(UiText::label(label, 9, QFont::Medium, CardPalette::secondaryOpacity, item));
    layout->addLayout(texts);
    layout->addStretch(1);
    return item;
}

} // namespace

// The view keeps a reference to the rows source, which therefore has to outlive it. Both
// connections name the view as receiver or context and end when it is destroyed.
StatisticsView::StatisticsView(LibraryRowsSource& rows, QWidget* parent)
    : QScrollArea(parent)
    , m_rows(rows)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumSize(520, 420);
    connect(&m_rows, &LibraryRowsSource::rowsChanged, this, &StatisticsView::onRowsChanged);
    connect(&UserDefaults::shared(), &UserDefaults::changed, this, [this](const QStringList& keys) {
        // Other settings change nothing drawn here. The language only affects texts, so the
        // existing figures are laid out again without a new tally.
        if (!keys.contains(QStringLiteral("appLanguage")))
            return;
        if (isVisible())
            rebuild();
        else
            m_rebuildPending = true;
    });
    rebuild(); // the header until the figures are in
}

void StatisticsView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Rows never read are read now, off the main thread; their arrival computes.
    m_rows.request();
    // A refresh ends in rebuild, which reads the current language, so it also settles a pending
    // language change. That is why the two cases exclude each other and the flag is cleared after
    // either.
    if (m_stale && m_rows.hasRows())
        scheduleRefresh();
    else if (m_rebuildPending)
        rebuild();
    m_rebuildPending = false;
}

void StatisticsView::onRowsChanged()
{
    // Set even when hidden: it is what makes the next showEvent compute, and what makes a running
    // tally stop at its next slice.
    m_stale = true;
    if (isVisible())
        scheduleRefresh();
}

void StatisticsView::scheduleRefresh()
{
    // Several changes in one turn (a capture and its tags) compute once.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // The zero timer fires once control is back in the event loop, after the changes of the
    // current turn. The flag is cleared before refresh so that later changes can schedule again.
    // If the view was hidden in between, m_stale is still set and showEvent takes over.
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        if (isVisible())
            refresh();
    });
}

void StatisticsView::refresh()
{
    // Returning before m_stale is cleared keeps the work due, so the arrival of the rows or the
    // next show starts it.
    if (!m_rows.hasRows())
        return; // computed when they are in
    // Cleared before counting starts, so that a change during the tally sets it again and
    // tallySlice can notice.
    m_stale = false;
    m_computing = true;
    m_tally = LibraryStatisticsTally();
    m_next = 0;
    // The new number makes a slice still queued from an earlier tally return without touching
    // m_tally or m_next, which now belong to this one. The first slice runs at once, within this
    // call.
    tallySlice(++m_generation);
}

void StatisticsView::tallySlice(quint64 generation)
{
    // This check has to come first: an outdated slice must not alter the flags of the tally that
    // replaced it.
    if (generation != m_generation)
        return; // started again since
    if (!isVisible()) {
        // Hidden meanwhile: computed when shown again.
        m_computing = false;
        m_stale = true;
        return;
    }
    // Checked before the rows are read, because m_next is a position in the list as it was when
    // the tally began. After a change, going on could skip rows or count them twice.
    if (m_stale) {
        // The rows changed under the tally: begun again when shown.
        m_computing = false;
        if (isVisible())
            scheduleRefresh();
        return;
    }
    // A slice at a time from the rows themselves: no copy of them is made,
    // and none is held while they change (which would make the rows copy
    // themselves whole).
    const QList<LibraryRecord>& records = m_rows.records();
    // With 10,000 rows the slices cover 4000, 4000 and 2000 rows in three turns. An empty list
    // passes straight through to the result.
    const qsizetype end = std::min(records.size(), m_next + kSliceRows);
    for (; m_next < end; ++m_next)
        m_tally.add(records.at(m_next));
    if (m_next < records.size()) {
        // Going through the event loop lets input, painting and row changes in between slices.
        QTimer::singleShot(0, this, [this, generation] { tallySlice(generation); });
        return;
    }
    m_computing = false;
    // Until this point the previous figures stay in m_statistics and on screen, so a long tally
    // never shows partial numbers.
    m_statistics = m_tally.result();
    m_hasFigures = true;
    rebuild();
}

void StatisticsView::rebuild()
{
    // Read before the old column is replaced, and put back at the end so that a refresh does not
    // throw the reader to the top. The scroll bar limits the value to its range if the new column
    // is shorter.
    const int scroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    // The new column is built completely before setWidget swaps it in. Its widgets are parented
    // below it, so deleting the column later frees them all.
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("statisticsColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(22);
    const AppLanguage language = currentAppLanguage();
    const LibraryStatistics& s = m_statistics;
    const QColor accent = KestrumTheme::accent();

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(UiText::label(L10n::text(QStringLiteral("libraryOverview"), language), 15, QFont::DemiBold, 1.0, column));
    if (s.promptCount > 0 && m_hasFigures)
        header->addWidget(UiText::label(L10n::text(QStringLiteral("statisticsSubtitle"), language), 11, QFont::Normal,
            CardPalette::secondaryOpacity, column));
    layout->addLayout(header);

    // Three states: no figures yet shows only the title, figures with no prompts show the empty
    // state, and anything else shows the full page. Without the first case, the default figures
    // would pass for an empty library.
    if (!m_hasFigures) {
        // Nothing to show until the first figures are in.
    } else if (s.promptCount == 0) {
        auto* empty = new QWidget(column);
        empty->setObjectName(QStringLiteral("emptyState"));
        empty->setMinimumHeight(200);
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->setSpacing(10);
        emptyLayout->addStretch(1);
        emptyLayout->addWidget(new SymbolView(QStringLiteral("chart.bar.xaxis"), 26,
                                   CardPalette::withAlpha(CardPalette::secondary(palette()), 0.5), empty),
            0, Qt::AlignHCenter);
        emptyLayout->addWidget(UiText::label(L10n::text(QStringLiteral("noPromptsStats"), language), 13, QFont::Normal,
                                   CardPalette::secondaryOpacity, empty),
            0, Qt::AlignHCenter);
        emptyLayout->addStretch(1);
        layout->addWidget(empty);
    } else {
        auto* cards = new StatCardGrid(column);
        cards->setObjectName(QStringLiteral("summaryCards"));
        cards->addCard(new StatCard(L10n::text(QStringLiteral("prompts"), language), s.promptCount, QStringLiteral("doc.text")));
        cards->addCard(new StatCard(L10n::text(QStringLiteral("withScreenshots"), language), s.withScreenshotCount, QStringLiteral("photo")));
        cards->addCard(new StatCard(L10n::text(QStringLiteral("favoriteCount"), language), s.favoriteCount, QStringLiteral("heart")));
        cards->addCard(new StatCard(L10n::text(QStringLiteral("usageCount"), language), s.totalUses,
            QStringLiteral("arrow.triangle.2.circlepath")));
        layout->addWidget(cards);

        // Adds a divider, a header and a tinted box to the column, and returns the box with its
        // layout so that the caller can fill in the bars. It captures by reference and is only
        // used within this call.
        auto section = [&](const QString& name, const QString& titleKey, std::optional<qint64> badge) {
            layout->addWidget(UiText::divider(Qt::Horizontal, 0.15, column));
            auto* box = new QWidget(column);
            box->setObjectName(name);
            auto* boxLayout = new QVBoxLayout(box);
            boxLayout->setContentsMargins(0, 0, 0, 0);
            boxLayout->setSpacing(12);
            boxLayout->addWidget(sectionHeader(L10n::text(titleKey, language), badge, box));
            auto* rows = new TintedBox(12, box);
            auto* rowsLayout = new QVBoxLayout(rows);
            rowsLayout->setContentsMargins(14, 14, 14, 14);
            rowsLayout->setSpacing(8);
            boxLayout->addWidget(rows);
            layout->addWidget(box);
            return std::pair{rows, rowsLayout};
        };
        auto remainder = [&](QWidget* rows, QVBoxLayout* rowsLayout, const QString& text) {
            // An empty text means there is nothing to say about further rows, so no blank line is
            // added.
            if (text.isEmpty())
                return;
            auto* label = UiText::label(text, 11, QFont::Medium, CardPalette::secondaryOpacity, rows);
            label->setObjectName(QStringLiteral("remainder"));
            label->setContentsMargins(4, 2, 4, 0);
            rowsLayout->addWidget(label);
        };

        {
            auto [rows, rowsLayout] = section(QStringLiteral("typeSection"), QStringLiteral("byType"), std::nullopt);
            // Bars are scaled against the largest count of their section, percentages against all
            // prompts. With counts of 60, 30 and 10, the second bar is measured against 60, while
            // its percentage is that of 30 in the whole library.
            for (const StatTypeRow& row : s.typeCounts)
                rowsLayout->addWidget(new StatBarRow(typeSymbol(row.type), L10n::text(typeLabelKey(row.type), language),
                    row.count, s.maxTypeCount, s.percentText(row.count), accent, rows));
        }
        // Without categories the whole section is left out, divider included; the source section
        // does the same. The type section appears whenever there are prompts.
        if (!s.categoryCounts.isEmpty()) {
            auto [rows, rowsLayout] =
                section(QStringLiteral("categorySection"), QStringLiteral("byCategory"), s.totalCategories);
            // mid stops at the end of a shorter list, so no size check is needed. The badge above
            // gives the total number of categories, which can be larger than the number of bars.
            for (const StatNameRow& row : s.categoryCounts.mid(0, LibraryStatistics::shownCategoryRows))
                rowsLayout->addWidget(new StatBarRow(CategoryIconManager::shared().symbol(row.name),
                    L10n::category(row.name, language), row.count, s.maxCategoryCount, s.percentText(row.count), accent,
                    rows));
            remainder(rows, rowsLayout, s.categoryRemainderText(language));
        }
        if (!s.sourceCounts.isEmpty()) {
            auto [rows, rowsLayout] = section(QStringLiteral("sourceSection"), QStringLiteral("bySource"), std::nullopt);
            // Source names are shown as stored, while category names go through the translation.
            for (const StatNameRow& row : s.sourceCounts.mid(0, LibraryStatistics::shownSourceRows))
                rowsLayout->addWidget(new StatBarRow(QStringLiteral("app.fill"), row.name, row.count, s.maxSourceCount,
                    s.percentText(row.count), accent, rows));
            remainder(rows, rowsLayout, s.sourceRemainderText(language));
        }

        layout->addWidget(UiText::divider(Qt::Horizontal, 0.15, column));
        auto* footer = new QWidget(column);
        footer->setObjectName(QStringLiteral("footer"));
        auto* footerLayout = new QHBoxLayout(footer);
        footerLayout->setContentsMargins(0, 0, 0, 0);
        footerLayout->setSpacing(0);
        // Symbol, text key and finished value of each footer item, in display order from left to
        // right.
        const std::tuple<const char*, const char*, QString> items[] = {
            {"calendar.day.timeline.left", "oldestPrompt", s.oldestText(language)},
            {"calendar.day.timeline.right", "newestPrompt", s.newestText(language)},
            {"star.fill", "averageRating", s.averageRatingText()},
            {"folder.fill", "categoryCount", LibraryStatistics::countText(s.totalCategories)},
        };
        bool first = true;
        for (const auto& [icon, key, value] : items) {
            // Lines go between items only: four items get three lines, each with 16 on both sides.
            // The stretch factor of 1 shares the remaining width evenly.
            if (!first) {
                footerLayout->addSpacing(16);
                auto* line = UiText::divider(Qt::Vertical, 0.15, footer);
                line->setFixedHeight(24);
                footerLayout->addWidget(line);
                footerLayout->addSpacing(16);
            }
            first = false;
            footerLayout->addWidget(
                footerItem(QString::fromLatin1(icon), L10n::text(QString::fromLatin1(key), language), value, footer), 1);
        }
        layout->addWidget(footer);
    }
    // Takes up the spare height when the view is taller than its content, so the sections stay
    // together at the top.
    layout->addStretch(1);

    setWidget(column); // deletes the previous column
    // Both point into the column just installed. They have to be replaced on each rebuild, since
    // the old ones refer to deleted objects.
    m_column = column;
    m_layout = layout;
    verticalScrollBar()->setValue(scroll);
}

} // namespace kestrum
