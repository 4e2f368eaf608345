/*
 * Builds a row of four menu chips (sort, source, category and prompt type) and a button that
 * clears the filters. The row keeps no filter state of its own: menu actions write to the model,
 * and the model's filtersChanged signal leads to refresh, which reads the state back into the
 * chips. The model is held by reference and has to outlive the row.
 */
#include "AllTagsFilterRow.h"

#include "FilterChipButton.h"
#include "FloatingTextButton.h"
#include "core/l10n/CategoryIconManager.h"
#include "core/l10n/L10n.h"
#include "core/store/PromptCaptureType.h"
#include "core/tagmanager/AllTagsModel.h"

#include <QHBoxLayout>

namespace kestrum {
namespace {

// The capture types in menu order with their item keys.
struct TypeItem {
    const char* raw;
    const char* key;
};
// The raw string is what the model stores and compares; the key only selects the text shown. Menu
// entries follow this order.
constexpr TypeItem kTypes[] = {
    {"text", "textOnly"}, {"textWithScreenshot", "textScreenshot"}, {"screenshot", "screenshotOnly"}};

// A raw value of "screenshot" gives the text for "screenshotOnly". A value not in the table is
// shown as it is, so the chip is not left blank.
QString typeText(const QString& raw, AppLanguage language)
{
    for (const TypeItem& t : kTypes) {
        if (raw == QLatin1String(t.raw))
            return L10n::text(QLatin1String(t.key), language);
    }
    return raw;
}

} // namespace

AllTagsFilterRow::AllTagsFilterRow(AllTagsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* row = new QHBoxLayout(this);
    // The margins come to 17 at the sides and 9 below, and the spacing to 2.
    row->setContentsMargins(20 - 3, 0, 20 - 3, 12 - 3);
    row->setSpacing(8 - 2 * 3);
    m_sort = new FilterChipButton(this);
    m_source = new FilterChipButton(this);
    m_category = new FilterChipButton(this);
    m_type = new FilterChipButton(this);
    const AppLanguage language = model.language();
    auto* clear = new FloatingTextButton(L10n::text(QStringLiteral("clearAll"), language), this);
    m_clearAll = clear;
    // The four menus share the row; Clear all keeps its own width.
    for (FilterChipButton* chip : {m_sort, m_source, m_category, m_type})
        row->addWidget(chip, 1);
    row->addWidget(m_clearAll);
    row->addStretch(0);
    connect(clear, &QAbstractButton::clicked, &model, &AllTagsModel::clearFilters);

    const QString all = L10n::text(QStringLiteral("all"), language);
    // The entries are built from the model each time the provider is called, so the marked one
    // matches the current sort. There is no entry for all here, because some sort order is always
    // in force.
    m_sort->setProvider([this] {
        QList<FilterChipButton::Entry> entries;
        for (TagSortOption option : allTagSortOptions())
            entries.append(FilterChipButton::Entry{title(option), m_model.sortOption() == option,
                            [this, option] { m_model.setSortOption(option); }});
        return entries;
    });
    // The text for all is a local of the constructor, so it is captured by value; a reference
    // would dangle once the constructor returns.
    m_source->setProvider([this, all] {
        QList<FilterChipButton::Entry> entries{
            {all, !m_model.filterSource(), [this] { m_model.setFilterSource(std::nullopt); }, true}};
        // An empty optional never equals a source, so with no filter set only the first entry is
        // marked.
        for (const QString& source : m_model.availableSources())
            entries.append(FilterChipButton::Entry{source, m_model.filterSource() == source,
                            [this, source] { m_model.setFilterSource(source); }});
        return entries;
    });
    m_category->setProvider([this, all] {
        QList<FilterChipButton::Entry> entries{
            {all, !m_model.filterCategory(), [this] { m_model.setFilterCategory(std::nullopt); }, true}};
        for (const QString& category : m_model.availableCategories())
            entries.append(FilterChipButton::Entry{L10n::category(category), m_model.filterCategory() == category,
                            [this, category] { m_model.setFilterCategory(category); }});
        return entries;
    });
    m_type->setProvider([this, all, language] {
        QList<FilterChipButton::Entry> entries{
            {all, !m_model.filterPromptTypeRaw(), [this] { m_model.setFilterPromptTypeRaw(std::nullopt); }, true}};
        for (const TypeItem& t : kTypes) {
            const QString raw = QLatin1String(t.raw);
            entries.append(FilterChipButton::Entry{L10n::text(QLatin1String(t.key), language), m_model.filterPromptTypeRaw() == raw,
                            [this, raw] { m_model.setFilterPromptTypeRaw(raw); }});
        }
        return entries;
    });
    connect(&model, &AllTagsModel::filtersChanged, this, &AllTagsFilterRow::refresh);
    // Gives the chips their first content; after this they follow the signal.
    refresh();
}

void AllTagsFilterRow::refresh()
{
    const AppLanguage language = m_model.language();
    m_sort->setChip(chipSymbol(m_model.sortOption()), title(m_model.sortOption()));
    m_source->setChip(QStringLiteral("folder"), m_model.filterSource().value_or(QStringLiteral("Source")));
    // A const reference works whether the model returns a reference or a value, since a temporary
    // bound to it lives to the end of the function.
    if (const std::optional<QString>& category = m_model.filterCategory())
        m_category->setChip(CategoryIconManager::shared().symbol(*category), L10n::category(*category));
    else
        m_category->setChip(QStringLiteral("folder"), QStringLiteral("Category"));
    const std::optional<QString>& type = m_model.filterPromptTypeRaw();
    m_type->setChip(QStringLiteral("doc.text"), type ? typeText(*type, language) : QStringLiteral("Prompt Type"));
    // The layout leaves out hidden widgets, so without active filters the chips also get the
    // button's space.
    m_clearAll->setVisible(m_model.hasActiveFilters());
}

} // namespace kestrum
