#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace kestrum {

// The fixed stop-word lists of the six tag languages. Words are stored
// lower-case and matched exactly: no case or accent folding, no stemming.
class StopWords {
public:
    // Language code ("ru", "en", "de", "fr", "es", "it") -> its words.
    // Built once on first use; read-only afterwards, so safe from any thread.
    static const QHash<QString, QSet<QString>>& table();

    // True when `language` has a list and it holds `word` exactly.
    static bool contains(const QString& word, const QString& language);
};

} // namespace kestrum
