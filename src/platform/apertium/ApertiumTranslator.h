#pragma once

#include "platform/Translator.h"

#include <optional>

namespace kestrum {

// Translation with the apertium command and the Debian language pairs
// apertium-eng-spa, apertium-fr-es and apertium-spa-ita: en<->es, fr<->es and
// es<->it directly, en<->fr, en<->it and fr<->it through Spanish. Every other
// pair is unsupported. The program path and the mode names are fixed; texts go
// on stdin; each call is capped in time and output.
class ApertiumTranslator : public Translator {
public:
    static constexpr const char* programPath = "/usr/bin/apertium";
    static constexpr const char* modesFolder = "/usr/share/apertium/modes";

    TranslationAvailability availability(const QString& source, const QString& target) const override;
    TranslatorReply translate(const QStringList& texts, const QString& source, const QString& target,
                              std::stop_token stop) const override;

    // The apertium modes that take `source` to `target`, in order; empty for
    // an unsupported pair.
    static QStringList route(const QString& source, const QString& target);

private:
    std::optional<QStringList> runMode(const QString& mode, const QStringList& texts, std::stop_token stop,
                                       bool& cancelled) const;
    std::optional<QStringList> runShared(const QString& mode, const QStringList& texts) const;
    std::optional<QString> runSingle(const QString& mode, const QString& text) const;
};

} // namespace kestrum
