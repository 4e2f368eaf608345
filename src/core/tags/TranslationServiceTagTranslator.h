#pragma once

#include "TagTranslator.h"

#include <QDeadlineTimer>

namespace kestrum {

class TranslationService;

// Tag translations through the application's translation service. Waits on a
// worker thread for the service's answer, which may take as long as the
// translation bridge keeps a request (about 90 s), but gives up when the
// application is closing so no thread is left waiting at exit.
class TranslationServiceTagTranslator : public TagTranslator {
public:
    explicit TranslationServiceTagTranslator(TranslationService& service, int timeoutMs = 120000);

    std::optional<QString> translate(const QString& text, const QString& source, const QString& target) const override;

private:
    TranslationService& m_service;
    int m_timeoutMs;
};

} // namespace kestrum
