/*
 * Resolves a category name to a symbol name and remembers the answer in two caches, one that
 * includes the user's choice and one that ignores it. A lookup tries the stored choice, then the
 * keyword rows, then the category inference, and ends at the folder symbol. On the main thread the
 * inference step can be handed to a worker, with the folder returned meanwhile and a ColorVersion
 * bump once a better symbol is known.
 */
#include "CategoryIconManager.h"

#include "CategorySymbolTable.h"
#include "ColorVersion.h"
#include "SymbolGlyphs.h"
#include "core/async/BackgroundPool.h"
#include "core/settings/UserDefaults.h"
#include "core/text/TextFolding.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

namespace kestrum {
namespace {

// Words are maximal runs of letters of any script (combining marks belong to
// the letters they sit on); everything else separates them.
QStringList letterWords(const QString& text)
{
    // Example: "ui/ux-2" gives "ui" and "ux", since the slash, the hyphen and the digit all end a
    // word.
    QStringList words;
    QString current;
    // Walks whole code points, so a letter stored as a surrogate pair is judged as one letter and
    // not as two halves.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetter(c) || QChar::isMark(c)) {
            current += QString::fromUcs4(&c, 1);
        } else if (!current.isEmpty()) {
            words << current;
            current.clear();
        }
    }
    // A word that runs to the end of the text has no separator after it to store it.
    if (!current.isEmpty())
        words << current;
    return words;
}

bool keywordMatches(const QString& keyword, const QString& key, const QStringList& words)
{
    // Very short keywords would turn up inside unrelated words: "ai" matches "ai notes" but not
    // "email".
    if (keyword.size() < 3) {
        for (const QString& w : words) {
            if (w.compare(keyword, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    // Case-sensitive, so it relies on both the key and the keyword being lower case already.
    return key.contains(keyword);
}

} // namespace

QString CategoryIconManager::defaultsKey()
{
    return QStringLiteral("kestrum_category_icons");
}

CategoryIconManager& CategoryIconManager::shared()
{
    // Never deleted, so the object outlives static destruction and a worker that holds its address
    // can still use it at exit.
    static CategoryIconManager* instance = new CategoryIconManager(UserDefaults::shared());
    return *instance;
}

CategoryIconManager::CategoryIconManager(UserDefaults& defaults, SymbolExistence exists)
    : m_defaults(defaults)
    , m_exists(exists ? std::move(exists) : SymbolExistence(&SymbolGlyphs::contains))
{
}

void CategoryIconManager::setCategoryInference(CategoryInference inference)
{
    std::lock_guard guard(m_inferenceLock);
    m_inference = std::move(inference);
}

const QStringList& CategoryIconManager::pickerSymbols()
{
    return CategorySymbolTable::pickerSymbols();
}

QString CategoryIconManager::symbol(const QString& name)
{
    const QString key = name.toLower();
    {
        // The lock covers only the lookup; it is released before resolve(), which may run a slow
        // inference.
        std::lock_guard guard(m_cacheLock);
        const auto it = m_symbolCache.constFind(key);
        if (it != m_symbolCache.cend())
            return *it;
    }
    bool settled = true;
    const QString result = resolve(key, &settled);
    if (!settled)
        return result; // not kept: the inferred one follows
    std::lock_guard guard(m_cacheLock);
    m_symbolCache.insert(key, result);
    return result;
}

QString CategoryIconManager::autoSymbol(const QString& name)
{
    const QString key = name.toLower();
    {
        std::lock_guard guard(m_autoCacheLock);
        const auto it = m_autoSymbolCache.constFind(key);
        if (it != m_autoSymbolCache.cend())
            return *it;
    }
    // Keywords are cheap enough to try at once even here. Only a name that matches none goes to a
    // worker, and its temporary folder is not cached, so later calls can pick up the real answer.
    if (defersInference()) {
        if (const std::optional<QString> quick = keywordSymbol(key)) {
            std::lock_guard guard(m_autoCacheLock);
            m_autoSymbolCache.insert(key, *quick);
            return *quick;
        }
        inferLater(key);
        return CategorySymbolTable::fallbackSymbol();
    }
    const QString result = resolveAuto(key);
    std::lock_guard guard(m_autoCacheLock);
    m_autoSymbolCache.insert(key, result);
    return result;
}

bool CategoryIconManager::defersInference() const
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main thread to spare, and the inference runs in
    // place.
    return m_inferOffMainThread && app && QThread::currentThread() == app->thread();
}

void CategoryIconManager::inferLater(const QString& key)
{
    {
        std::lock_guard guard(m_autoCacheLock);
        // While a name is pending, further repaints that ask for it do not queue more work.
        if (m_inferring.contains(key))
            return;
        m_inferring.insert(key);
    }
    backgroundPool()->start([this, key] {
        const QString result = resolveAuto(key);
        {
            std::lock_guard guard(m_autoCacheLock);
            m_autoSymbolCache.insert(key, result);
            m_inferring.remove(key);
        }
        // The folder is already on screen, so a redraw would change nothing.
        if (result == CategorySymbolTable::fallbackSymbol())
            return; // what was shown meanwhile
        // Queued on the application object, so the bump runs in that object's thread and not on
        // the worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { ColorVersion::bump(m_defaults); }, Qt::QueuedConnection);
    });
}

void CategoryIconManager::setSymbol(const QString& symbol, const QString& name)
{
    StringMap map = storage();
    const QString key = name.toLower();
    if (!symbol.isEmpty())
        map.insert(key, symbol);
    else
        map.remove(key);
    save(map);
    {
        // Only the cache that includes the user's choice is stale; automatic symbols do not depend
        // on it. The map is saved before this and the bump comes after, so a redraw caused by the
        // bump reads the new choice.
        std::lock_guard guard(m_cacheLock);
        m_symbolCache.remove(key);
    }
    ColorVersion::bump(m_defaults);
}

StringMap CategoryIconManager::storage() const
{
    return StringMapDefaults::read(m_defaults, defaultsKey());
}

void CategoryIconManager::save(const StringMap& map)
{
    StringMapDefaults::write(m_defaults, defaultsKey(), map);
}

QString CategoryIconManager::resolve(const QString& key, bool* settled)
{
    const QString chosen = storage().value(key);
    // A stored symbol that cannot be drawn is passed over but stays in the settings.
    if (!chosen.isEmpty() && m_exists(chosen))
        return chosen;
    // Here the inference may run in place, so the result is final and `settled` keeps the true set
    // by symbol().
    if (!defersInference())
        return resolveAuto(key);
    const QString automatic = autoSymbol(key);
    // Read back: an inference that ended meanwhile is the answer, not the
    // folder shown while it ran.
    std::lock_guard guard(m_autoCacheLock);
    const auto known = m_autoSymbolCache.constFind(key);
    *settled = known != m_autoSymbolCache.cend();
    return *settled ? *known : automatic;
}

std::optional<QString> CategoryIconManager::keywordSymbol(const QString& key) const
{
    // Composed form, so a decomposed "vidéo" still contains "vidéo".
    const QString text = key.normalized(QString::NormalizationForm_C);
    const QStringList words = letterWords(text);
    for (const CategorySymbolTable::KeywordRow& row : CategorySymbolTable::keywordSymbols()) {
        for (const QString& keyword : row.keywords) {
            if (!keywordMatches(keyword, text, words))
                continue;
            // Checked per row, so a keyword match counts only when its symbol can be drawn.
            if (m_exists(row.symbol))
                return row.symbol;
            break; // the row's symbol cannot be drawn: try the next row
        }
    }
    return std::nullopt;
}

QString CategoryIconManager::resolveAuto(const QString& key) const
{
    if (const std::optional<QString> quick = keywordSymbol(key))
        return *quick;

    // Reached only when no keyword gave a drawable symbol, which spares most of the cost for names
    // that say what they are.
    const QString category = inferredCategory(key);
    const QString domain = CategorySymbolTable::domainSymbols().value(category);
    if (!domain.isEmpty() && m_exists(domain))
        return domain;
    return CategorySymbolTable::fallbackSymbol();
}

QString CategoryIconManager::inferredCategory(const QString& key) const
{
    CategoryInference inference;
    {
        // Copied out under the lock and called after its release, so a slow inference blocks
        // neither other lookups nor setCategoryInference().
        std::lock_guard guard(m_inferenceLock);
        inference = m_inference;
    }
    // "general" has no entry in domainSymbols(), so it ends at the folder, as does an empty answer
    // from the inference.
    if (!inference)
        return QStringLiteral("general");
    const QString category = inference(TextFolding::fold(key));
    return category.isEmpty() ? QStringLiteral("general") : category;
}

} // namespace kestrum
