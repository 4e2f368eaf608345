/*
 * These tests fix when LibraryToolbarState tells its listeners about a write: a property notifies
 * when its value really changes, and no other property's signal fires with it. The rule is tried
 * through the setters and through Qt's property system by name, using a table of steps applied in
 * order to one state. A helper spies on each declared property and reports which of them fired
 * after each step. Strings that are canonically equal in Unicode count as unchanged, while an
 * absent filter and an empty one count as different.
 */
#include "core/library/LibraryToolbarState.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace kestrum;

namespace {

const QString composedCafe = QString::fromUtf8("caf\xC3\xA9");     // é as one code point
const QString decomposedCafe = QString::fromUtf8("cafe\xCC\x81");  // e + combining acute

// Spies on every property's change signal and says which fired since the last look.
class AllSignals {
public:
    explicit AllSignals(LibraryToolbarState& state)
    {
        const QMetaObject* meta = state.metaObject();
        // Goes through the class's own properties, leaving out those inherited from QObject. A
        // property added later is picked up without a change here.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            m_names << QString::fromLatin1(p.name());
            m_spies.push_back(std::make_unique<QSignalSpy>(&state, p.notifySignal()));
        }
    }

    // Looking also resets: the spies are cleared, so the next call covers only what happened since
    // this one. The names come back in declaration order, and a property that fired twice is
    // listed once.
    QStringList fired()
    {
        QStringList names;
        for (size_t i = 0; i < m_spies.size(); ++i) {
            if (!m_spies[i]->isEmpty())
                names << m_names[qsizetype(i)];
            m_spies[i]->clear();
        }
        return names;
    }

    qsizetype count() const { return m_names.size(); }

private:
    // Runs parallel to m_spies: the same index belongs to the same property.
    QStringList m_names;
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// A write through a setter. An empty notified list means that the step must stay silent.
struct DirectWrite {
    const char* what;
    std::function<void(LibraryToolbarState&)> write;
    QStringList notified;
};

// A write by property name, where a change may notify just that one property.
struct BoundWrite {
    const char* property;
    QVariant value;
    bool notifies;
};

// A null pointer gives an absent value and "" gives a present but empty one, which the state keeps
// apart. The optional itself is wrapped, because that is the type the filter properties hold.
QVariant optionalText(const char* text)
{
    return QVariant::fromValue(text ? std::optional<QString>(QString::fromUtf8(text)) : std::optional<QString>());
}

} // namespace

TEST(LibraryToolbarState, StartsEmpty)
{
    LibraryToolbarState s;
    EXPECT_EQ(s.searchText(), "");
    for (const auto& filter : {s.selectedCategory(), s.selectedSource(), s.categorySourceFilter(),
                               s.sourceCategoryFilter(), s.screenshotCategoryFilter(), s.screenshotSourceFilter()})
        EXPECT_FALSE(filter.has_value());
    // The tables below depend on these defaults: writing newest, English or the prompts section to
    // a fresh state is expected to be silent.
    EXPECT_EQ(s.sort(), PromptSort::newest);
    EXPECT_EQ(s.language(), AppLanguage::en);
    EXPECT_FALSE(s.supportsFilters());
    EXPECT_FALSE(s.sidebarCollapsed());
    for (const auto& list : {s.categories(), s.sources(), s.categorySectionSources(), s.sourceSectionCategories(),
                             s.screenshotCategories(), s.screenshotSources()})
        EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(s.toolbarSection(), LibraryToolbarSection::prompts);
}

TEST(LibraryToolbarState, EveryPropertyHasItsOwnSignal)
{
    LibraryToolbarState s;
    AllSignals spies(s);
    // Search text, six filters, sort, language, two flags, six lists and the section: 1 + 6 + 1 +
    // 1 + 2 + 6 + 1 = 18. Adding or removing a property means changing this number.
    EXPECT_EQ(spies.count(), 18);
}

TEST(LibraryToolbarState, DirectWritesNotifyOnlyTheirPropertyAndOnlyOnChange)
{
    using S = LibraryToolbarState;
    // "none" is an absent filter and "empty" a present one without text. Going from one to the
    // other is a change in both directions.
    const std::optional<QString> none;
    const std::optional<QString> empty = QString();
    // The steps build on each other, since they share one state: "same text" is silent only
    // because the step before it wrote "cat". Moving or removing a step can change what later ones
    // must report. Lists compare by order and length, so swapping two entries notifies, and so
    // does adding a duplicate.
    const DirectWrite steps[] = {
        {"search: same empty text", [](S& s) { s.setSearchText(""); }, {}},
        {"search: new text", [](S& s) { s.setSearchText("cat"); }, {"searchText"}},
        {"search: same text", [](S& s) { s.setSearchText("cat"); }, {}},
        {"search: other case", [](S& s) { s.setSearchText("Cat"); }, {"searchText"}},
        {"search: composedCafe", [](S& s) { s.setSearchText(composedCafe); }, {"searchText"}},
        {"search: canonically equal", [](S& s) { s.setSearchText(decomposedCafe); }, {}},
        {"category: absent over absent", [&](S& s) { s.setSelectedCategory(none); }, {}},
        {"category: empty over absent", [&](S& s) { s.setSelectedCategory(empty); }, {"selectedCategory"}},
        {"category: empty over empty", [&](S& s) { s.setSelectedCategory(empty); }, {}},
        {"category: absent over empty", [&](S& s) { s.setSelectedCategory(none); }, {"selectedCategory"}},
        {"source: a value", [](S& s) { s.setSelectedSource(QString("Terminal")); }, {"selectedSource"}},
        {"section filter", [](S& s) { s.setCategorySourceFilter(QString("Mail")); }, {"categorySourceFilter"}},
        {"screenshot filter", [](S& s) { s.setScreenshotSourceFilter(QString("Mail")); }, {"screenshotSourceFilter"}},
        {"sort: same", [](S& s) { s.setSort(PromptSort::newest); }, {}},
        {"sort: other", [](S& s) { s.setSort(PromptSort::mostUsed); }, {"sort"}},
        {"language: same", [](S& s) { s.setLanguage(AppLanguage::en); }, {}},
        {"language: other", [](S& s) { s.setLanguage(AppLanguage::de); }, {"language"}},
        {"flag: same", [](S& s) { s.setSidebarCollapsed(false); }, {}},
        {"flag: other", [](S& s) { s.setSidebarCollapsed(true); }, {"sidebarCollapsed"}},
        {"flag: other one", [](S& s) { s.setSupportsFilters(true); }, {"supportsFilters"}},
        {"section: other", [](S& s) { s.setToolbarSection(LibraryToolbarSection::screenshot); }, {"toolbarSection"}},
        {"section: same", [](S& s) { s.setToolbarSection(LibraryToolbarSection::screenshot); }, {}},
        {"list: empty over empty", [](S& s) { s.setCategories({}); }, {}},
        {"list: new", [](S& s) { s.setCategories({"code", "web"}); }, {"categories"}},
        {"list: same order", [](S& s) { s.setCategories({"code", "web"}); }, {}},
        {"list: other order", [](S& s) { s.setCategories({"web", "code"}); }, {"categories"}},
        {"list: one more", [](S& s) { s.setCategories({"web", "code", "code"}); }, {"categories"}},
        {"list: canonically equal", [](S& s) { s.setScreenshotSources({composedCafe}); }, {"screenshotSources"}},
        {"list: equal again", [](S& s) { s.setScreenshotSources({decomposedCafe}); }, {}},
    };
    LibraryToolbarState state;
    AllSignals spies(state);
    for (const DirectWrite& step : steps) {
        step.write(state);
        // fired() clears the spies, so each step is judged on its own signals.
        EXPECT_EQ(spies.fired(), step.notified) << step.what;
    }
    // An equal value is still stored, in the form it was given.
    EXPECT_EQ(state.searchText(), decomposedCafe);
    // The last write to this list was silent but still replaced the composed form. QString's ==
    // compares code units, so this would fail if the equal value had been dropped.
    EXPECT_EQ(state.screenshotSources(), QStringList{decomposedCafe});
}

TEST(LibraryToolbarState, TheSignalCarriesTheNewValue)
{
    LibraryToolbarState state;
    QSignalSpy spy(&state, &LibraryToolbarState::selectedSourceChanged);
    state.setSelectedSource(QString("Notes"));
    ASSERT_EQ(spy.count(), 1);
    // The argument is the optional itself, so a listener can tell a cleared filter from an empty
    // one without reading the property back.
    EXPECT_EQ(spy.at(0).at(0).value<std::optional<QString>>(), std::optional<QString>("Notes"));
}

TEST(LibraryToolbarState, WritesThroughABindingFollowTheSameRule)
{
    // These steps also run in order on one state. "selectedCategory" goes from absent to absent
    // (silent), to empty (notifies) and back to absent (notifies). Writing the rating order twice
    // notifies once.
    const BoundWrite steps[] = {
        {"searchText", QString(""), false},
        {"searchText", QString("x"), true},
        {"searchText", QString("x"), false},
        {"selectedCategory", optionalText(nullptr), false},
        {"selectedCategory", optionalText(""), true},
        {"selectedCategory", optionalText(nullptr), true},
        {"sourceCategoryFilter", optionalText("code"), true},
        {"sourceCategoryFilter", optionalText("code"), false},
        {"sort", QVariant::fromValue(PromptSort::rating), true},
        {"sort", QVariant::fromValue(PromptSort::rating), false},
        {"language", QVariant::fromValue(AppLanguage::en), false},
        {"supportsFilters", true, true},
        {"supportsFilters", true, false},
        {"sources", QStringList{"a", "b"}, true},
        {"sources", QStringList{"a", "b"}, false},
        {"sources", QStringList{"b", "a"}, true},
        {"toolbarSection", QVariant::fromValue(LibraryToolbarSection::prompts), false},
        {"toolbarSection", QVariant::fromValue(LibraryToolbarSection::category), true},
    };
    LibraryToolbarState state;
    AllSignals spies(state);
    for (const BoundWrite& step : steps) {
        const QMetaObject* meta = state.metaObject();
        // An unknown name gives index -1 and with it an invalid property, so a typo in the table
        // stops the test at the next line.
        const QMetaProperty property = meta->property(meta->indexOfProperty(step.property));
        ASSERT_TRUE(property.isValid()) << step.property;
        // write() returns false when the value cannot be converted to the property's type, which
        // would otherwise look like a silent step.
        ASSERT_TRUE(property.write(&state, step.value)) << step.property;
        // Read back after silent steps too, so that a missing signal cannot hide a write that was
        // lost.
        EXPECT_EQ(property.read(&state), step.value) << step.property;
        EXPECT_EQ(spies.fired(), step.notifies ? QStringList{step.property} : QStringList{}) << step.property;
    }
}

TEST(LibraryToolbarState, SharedIsOneInstance)
{
    LibraryToolbarState& a = LibraryToolbarState::shared();
    LibraryToolbarState& b = LibraryToolbarState::shared();
    // Addresses are compared, not contents: two separate states with equal values would fail.
    EXPECT_EQ(&a, &b);
}
