/*
 * Answers which languages have sentence vectors, probing the embedder when no map is known or a
 * recheck asks for it. Readers and rechecks meet in refresh, which lets one thread probe while
 * others take the known map or wait for the answer. The mutex guards the map and its flags but is
 * not held during the probe; the result goes to memory first, then to the user default.
 */
#include "AILanguageSupportService.h"

#include "core/settings/UserDefaults.h"
#include "platform/SentenceEmbedder.h"

#include <QVariantMap>

namespace kestrum {

AILanguageSupportService::AILanguageSupportService(const SentenceEmbedder& embedder, UserDefaults& defaults)
    : m_embedder(embedder)
    , m_defaults(defaults)
{
}

const QStringList& AILanguageSupportService::allLanguages()
{
    static const QStringList languages = {
        QStringLiteral("ru"), QStringLiteral("en"),      QStringLiteral("de"),      QStringLiteral("fr"),
        QStringLiteral("es"), QStringLiteral("it"),      QStringLiteral("pt"),      QStringLiteral("zh-Hans"),
        QStringLiteral("zh-Hant"), QStringLiteral("ja"), QStringLiteral("ko"),      QStringLiteral("ar"),
        QStringLiteral("uk"),
    };
    return languages;
}

void AILanguageSupportService::loadLocked()
{
    if (m_loaded)
        return;
    // Set before the read, so a missing or malformed default is looked at once, not on every call.
    m_loaded = true;
    const QVariant stored = m_defaults.value(QString::fromLatin1(defaultsKey));
    if (stored.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = stored.toMap();
    LanguageSupportMap parsed;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::Bool)
            return; // anything but flags counts as absent
        parsed.insert(it.key(), it.value().toBool());
    }
    // Assigned only after the loop, so one bad entry, say "en" true but "de" a text, leaves the
    // map empty instead of half filled.
    m_map = parsed;
}

std::optional<LanguageSupportMap> AILanguageSupportService::availability()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    if (m_map.isEmpty())
        return std::nullopt;
    return m_map;
}

LanguageSupportMap AILanguageSupportService::recheck()
{
    return refresh(false);
}

LanguageSupportMap AILanguageSupportService::refresh(bool keepKnown)
{
    {
        std::unique_lock lock(m_mutex);
        if (keepKnown) {
            loadLocked();
            if (!m_map.isEmpty())
                return m_map;
        }
        if (m_refreshing) {
            loadLocked();
            if (!m_map.isEmpty())
                return m_map;
            // Nothing known yet: an empty answer would switch semantic
            // features off for the whole run, so wait for the running probe.
            const quint64 generation = m_probeGeneration;
            // Waiting releases the lock. The counter is compared, not m_refreshing, because
            // another probe may start before this thread wakes: going from 4 to 5 still ends the
            // wait.
            m_probeDone.wait(lock, [&] { return m_probeGeneration != generation; });
            return m_map;
        }
        m_refreshing = true;
    }

    // Runs unlocked, so availability() is not held up by a slow embedder; m_refreshing keeps a
    // second probe from starting meanwhile.
    const LanguageSupportMap result = probe();

    {
        std::lock_guard lock(m_mutex);
        m_map = result;
        // Without this, a later loadLocked would replace the fresh map with the stored one.
        m_loaded = true;
        m_refreshing = false;
        ++m_probeGeneration;
    }
    m_probeDone.notify_all();

    QVariantMap stored;
    for (auto it = result.cbegin(); it != result.cend(); ++it)
        stored.insert(it.key(), it.value());
    m_defaults.setValue(QString::fromLatin1(defaultsKey), stored);
    return result;
}

LanguageSupportMap AILanguageSupportService::probe() const
{
    LanguageSupportMap result;
    for (const QString& language : allLanguages())
        result.insert(language, m_embedder.hasLanguage(language));
    return result;
}

LanguageSupportMap AILanguageSupportService::currentMap()
{
    // A probe that ends between a look and a new probe would otherwise be
    // made again.
    return refresh(true);
}

QStringList AILanguageSupportService::availableLanguages()
{
    const LanguageSupportMap map = currentMap();
    QStringList languages;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value())
            languages << it.key();
    }
    // QMap walks its keys in plain string order already.
    return languages;
}

} // namespace kestrum
