#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace kestrum {

class TagTranslationBridge;
class Translator;

// Translates short texts (tag names, screenshot titles and summaries) on the
// device. Every translation is cached for the life of the process, keyed by
// the pair and the lower-cased text; a pair the translator does not support,
// or whose batch failed, gets no further attempts until the process ends.
// translate() may be called from any thread.
class TranslationService : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxTextLength = 200; // user-perceived characters

    TranslationService(const Translator& translator, TagTranslationBridge& bridge, QObject* parent = nullptr);
    ~TranslationService() override;

    // The translation of the trimmed text, or nothing. The answer may arrive
    // on the bridge's (main) thread: never block that thread waiting for it.
    QFuture<std::optional<QString>> translate(const QString& text, const QString& from, const QString& to);

    void markPairFailed(const QString& from, const QString& to);
    bool isPairFailed(const QString& from, const QString& to) const;
    // False when translations of the pair are known to be impossible: the
    // pair failed or the translator does not support it.
    bool mayTranslate(const QString& from, const QString& to) const;

private:
    struct State;

    const Translator& m_translator;
    TagTranslationBridge& m_bridge;
    std::shared_ptr<State> m_state;
};

} // namespace kestrum
