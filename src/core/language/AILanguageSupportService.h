#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace kestrum {

class SentenceEmbedder;
class UserDefaults;

// Language identifier -> whether sentence vectors exist for it on this machine.
using LanguageSupportMap = QMap<QString, bool>;

// Which of the thirteen languages have sentence embeddings here. The answer
// of one probe is kept in memory and in the user default
// "kestrum.aiLanguageSupport.v1", so later launches do not probe again; the
// settings window probes again on request. Safe to use from any thread.
class AILanguageSupportService {
public:
    static constexpr const char* defaultsKey = "kestrum.aiLanguageSupport.v1";

    AILanguageSupportService(const SentenceEmbedder& embedder, UserDefaults& defaults);

    // "ru", "en", "de", "fr", "es", "it", "pt", "zh-Hans", "zh-Hant", "ja", "ko", "ar", "uk".
    static const QStringList& allLanguages();

    // The known map (loaded from the user default once); nothing while it is
    // empty. Never probes.
    std::optional<LanguageSupportMap> availability();
    // Probes every language, keeps and stores the answer. While another probe
    // runs, a caller that already has a map gets it at once; a caller without
    // one waits for that probe's answer.
    LanguageSupportMap recheck();
    // The available identifiers in plain string order, probing first when no
    // map is known.
    QStringList availableLanguages();
    // What every reader uses: the known map, or a probe when there is none.
    LanguageSupportMap currentMap();

private:
    void loadLocked();
    LanguageSupportMap probe() const;
    // Probes (or waits for the running probe); with `keepKnown`, a map known
    // by then is the answer, checked under the same lock that starts a probe.
    LanguageSupportMap refresh(bool keepKnown);

    const SentenceEmbedder& m_embedder;
    UserDefaults& m_defaults;

    std::mutex m_mutex;
    std::condition_variable m_probeDone;
    LanguageSupportMap m_map;
    bool m_loaded = false;
    bool m_refreshing = false;
    quint64 m_probeGeneration = 0;
};

} // namespace kestrum
