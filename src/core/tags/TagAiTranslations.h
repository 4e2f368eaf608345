#pragma once

#include "TagLanguageDetector.h"
#include "TagTranslator.h"

#include <QHash>
#include <QString>

namespace kestrum {

// A tag's forms in the other tag languages from the translator: the tag's
// own language is detected, then every other supported language is asked in
// order, one call after another. Only non-empty answers are kept.
class TagAiTranslations {
public:
    // Blocking; call it off the main thread.
    static QHash<QString, QString> translate(const QString& tag, const TagLanguageDetector& detector,
                                             const TagTranslator& translator);
};

} // namespace kestrum
