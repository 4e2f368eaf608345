#pragma once

#include "StringMapDefaults.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>
#include <mutex>

namespace kestrum {

class UserDefaults;

// Which symbol stands for a category: the user's own choice when it names a
// symbol we can draw, else the first keyword row that matches the name, else
// the symbol of the category the name is inferred to belong to, else
// "folder.fill". Results are cached per lower-cased name for the whole run.
//
// symbol() and autoSymbol() may be called from any thread; setSymbol() from
// the interface thread.
class CategoryIconManager {
public:
    // Gets the name lower-cased and folded (case and diacritics, current
    // locale); returns a category key such as "code" or "travel", or an empty
    // text for none. It is called from whatever thread asks for a symbol, at
    // most once per name and run, and must be safe to call from any thread.
    using CategoryInference = std::function<QString(const QString& foldedName)>;
    // Whether a symbol of that name can be drawn.
    using SymbolExistence = std::function<bool(const QString& symbol)>;

    static QString defaultsKey(); // "kestrum_category_icons"

    // Over UserDefaults::shared() and the glyph table (SymbolGlyphs).
    // Until setCategoryInference() is called every name infers as "general".
    static CategoryIconManager& shared();

    explicit CategoryIconManager(UserDefaults& defaults, SymbolExistence exists = {});
    CategoryIconManager(const CategoryIconManager&) = delete;
    CategoryIconManager& operator=(const CategoryIconManager&) = delete;

    // Set it before the first symbol is asked for: automatic results are
    // computed once per name and never recomputed.
    void setCategoryInference(CategoryInference inference);
    // When on, a name asked for on the main thread whose symbol needs the
    // inference shows "folder.fill" until a worker has inferred it; then
    // ColorVersion is bumped so views redraw. The inference may load
    // language data for seconds, too long for a paint.
    void setInferenceOffMainThread(bool on) { m_inferOffMainThread = on; }

    // Never empty.
    QString symbol(const QString& name);
    // The automatic symbol, ignoring the user's choice. Never empty.
    QString autoSymbol(const QString& name);
    // The user's symbol for the category, stored as given; an empty symbol
    // clears it. Bumps ColorVersion so views redraw.
    void setSymbol(const QString& symbol, const QString& name);

    static const QStringList& pickerSymbols();

private:
    StringMap storage() const;
    void save(const StringMap& map);
    // The user's symbol, else the automatic one; `settled` is false while
    // that one is a stand-in for an inference still running.
    QString resolve(const QString& key, bool* settled);
    QString resolveAuto(const QString& key) const;
    QString inferredCategory(const QString& key) const;
    // The automatic symbol when no inference is needed for it.
    std::optional<QString> keywordSymbol(const QString& key) const;
    // Whether the inference is to wait for a worker here.
    bool defersInference() const;
    void inferLater(const QString& key);

    UserDefaults& m_defaults;
    SymbolExistence m_exists;

    mutable std::mutex m_inferenceLock;
    CategoryInference m_inference;

    std::mutex m_cacheLock;
    QHash<QString, QString> m_symbolCache;
    std::mutex m_autoCacheLock;
    QHash<QString, QString> m_autoSymbolCache;
    QSet<QString> m_inferring; // guarded by m_autoCacheLock
    std::atomic<bool> m_inferOffMainThread = false;
};

} // namespace kestrum
