#pragma once

#include "core/settings/AppLanguage.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

namespace kestrum {

class LanguageRecognizer;
class Translator;

// Translates the editor's whole draft into an interface language off the
// main thread. The source language is named from the first 2000 characters;
// a draft already in the target is refused without a request. A newer
// request replaces a running one, whose answer is then dropped.
class PromptTranslation : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype detectionSample = 2000;

    PromptTranslation(const Translator& translator, const LanguageRecognizer& recognizer, QObject* parent = nullptr);
    ~PromptTranslation() override;

    enum class Start { started, emptyText, sameLanguage };
    // Why a request gave no translation.
    enum class Failure {
        unsupportedPair, // the translator never translates between the two languages
        failed,          // no source language, a pair not installed, or a failed call
    };
    Q_ENUM(Failure)
    // Starts translating `draft` (trimmed) into `target`. Emits failed()
    // at once for a pair that cannot be translated.
    Start request(const QString& draft, AppLanguage target);
    bool isBusy() const { return m_busy; }
    // Drops a running request: its answer will not be delivered.
    void cancel();

    // Splits Markdown lines into their marks ("## ", "- ", "> ") and the text
    // to translate, and puts translations back in their place.
    struct Lines {
        QStringList prefixes;
        QStringList texts;   // one per line; empty lines stay empty
        QList<int> toTranslate;
    };
    static Lines splitLines(const QString& text);
    static std::optional<QString> joinLines(const Lines& lines, const QStringList& translations);

signals:
    // The translation, and the target it was asked for.
    void translated(const QString& text, kestrum::AppLanguage target);
    void failed(kestrum::PromptTranslation::Failure why);
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    const Translator& m_translator;
    const LanguageRecognizer& m_recognizer;
    quint64 m_generation = 0;
    std::shared_ptr<std::stop_source> m_stop;
    bool m_busy = false;
};

} // namespace kestrum
