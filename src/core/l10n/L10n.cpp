/*
 * Looks up interface texts and category names in tables loaded from Qt resources. The two sets of
 * tables are separate statics, each filled for all languages at the first lookup that needs it and
 * only read afterwards. Texts with placeholders are looked up first and filled in second. The one
 * piece of state that can change later is the hot key provider, which a mutex guards.
 */
#include "L10n.h"

#include "L10nPlaceholders.h"
#include "L10nStringTable.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>
#include <array>

// The library is static, so its resources are only linked in when something
// registers them by name; that has to happen outside any namespace.
static void registerL10nResources()
{
    Q_INIT_RESOURCE(L10n);
}

namespace kestrum::L10n {

namespace {

constexpr std::size_t kLanguageCount = 6;

// The result is an unchecked array subscript, so the numeric value of every language must stay
// below kLanguageCount.
std::size_t indexOf(AppLanguage language)
{
    return static_cast<std::size_t>(language);
}

void ensureResources()
{
    // The static's initialiser runs once even when several threads arrive together, so later calls
    // cost only a check.
    static const bool registered = [] {
        registerL10nResources();
        return true;
    }();
    Q_UNUSED(registered);
}

QString resourcePath(const char* folder, AppLanguage language)
{
    return QStringLiteral(":/kestrum/l10n/%1/%2.json")
        .arg(QLatin1String(folder), rawValue(language));
}

// A language whose file is missing or broken gets no table: lookups then fall
// back to English (texts) or to the name itself (categories). The tests make
// sure that never ships.
struct LanguageTable {
    // Tells a language that failed to load from one whose table loaded but holds no entries.
    bool present = false;
    QHash<QString, QString> texts;
};
using Tables = std::array<LanguageTable, kLanguageCount>;

Tables loadTables(const char* folder)
{
    ensureResources();
    Tables tables;
    for (AppLanguage language : allAppLanguages()) {
        const QString path = resourcePath(folder, language);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("l10n: cannot open %s", qPrintable(path));
            // A failed language is only logged and skipped, so the others still load. Since the
            // result is kept in a static, the load is not tried again while the program runs.
            continue;
        }
        const L10nStringTable table = L10nStringTable::parse(file.readAll());
        if (!table.isValid()) {
            qWarning("l10n: %s: %s", qPrintable(path), qPrintable(table.error()));
            continue;
        }
        LanguageTable& slot = tables[indexOf(language)];
        slot.present = true;
        slot.texts = table.texts();
    }
    return tables;
}

const Tables& textTables()
{
    static const Tables tables = loadTables("text");
    return tables;
}

const Tables& categoryTables()
{
    static const Tables tables = loadTables("categories");
    return tables;
}

struct ProviderSlot {
    QMutex mutex;
    HotkeyDisplayProvider provider;
};

ProviderSlot& providerSlot()
{
    static ProviderSlot slot;
    return slot;
}

} // namespace

QString text(const QString& key, AppLanguage language)
{
    const Tables& tables = textTables();
    const auto& own = tables[indexOf(language)].texts;
    // Tests whether the key is found, not whether the text is empty; an empty translation
    // therefore does not fall through to English.
    if (auto it = own.constFind(key); it != own.constEnd())
        return *it;
    const auto& english = tables[indexOf(AppLanguage::en)].texts;
    if (auto it = english.constFind(key); it != english.constEnd())
        return *it;
    return key;
}

QString formatted(const QString& key, qint64 n, AppLanguage language)
{
    return L10nPlaceholders::replace(text(key, language),
                                     {{QStringLiteral("{n}"), QString::number(n)}});
}

void setHotkeyDisplayProvider(HotkeyDisplayProvider provider)
{
    ProviderSlot& slot = providerSlot();
    QMutexLocker lock(&slot.mutex);
    // The parameter is already a copy, so it is moved into the slot.
    slot.provider = std::move(provider);
}

HotkeyDisplayStrings defaultHotkeyDisplayStrings()
{
    return {QStringLiteral("Alt+C"), QStringLiteral("Alt+S"), QStringLiteral("Alt+Shift+S")};
}

HotkeyDisplayStrings currentHotkeyDisplayStrings()
{
    HotkeyDisplayProvider provider;
    {
        ProviderSlot& slot = providerSlot();
        QMutexLocker lock(&slot.mutex);
        // Copying the function keeps it alive for the call below, even if another thread installs
        // a different provider meanwhile.
        provider = slot.provider;
    }
    // Called outside the lock: the provider may take locks of its own.
    return provider ? provider() : defaultHotkeyDisplayStrings();
}

QString hotkeys(const QString& key, AppLanguage language)
{
    // Fetched once per call, so the three strings come from the same answer of the provider.
    const HotkeyDisplayStrings keys = currentHotkeyDisplayStrings();
    return L10nPlaceholders::replace(text(key, language),
                                     {{QStringLiteral("{c}"), keys.copyPrompt},
                                      {QStringLiteral("{s}"), keys.copyTextPhoto},
                                      {QStringLiteral("{ss}"), keys.screenCapture}});
}

QString category(const QString& name)
{
    return category(name, currentAppLanguage());
}

QString category(const QString& name, AppLanguage language)
{
    const Tables& tables = categoryTables();
    const LanguageTable* table = &tables[indexOf(language)];
    // The fallback swaps the whole table, not single names: a name lacking in a table that did
    // load comes back as itself, without a look at the English one.
    if (!table->present)
        table = &tables[indexOf(AppLanguage::en)];
    if (!table->present)
        return name;
    return table->texts.value(name, name);
}

QString textTablePath(AppLanguage language)
{
    ensureResources();
    return resourcePath("text", language);
}

QString categoryTablePath(AppLanguage language)
{
    ensureResources();
    return resourcePath("categories", language);
}

} // namespace kestrum::L10n
