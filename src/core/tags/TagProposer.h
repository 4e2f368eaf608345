#pragma once

#include "TagLanguageDetector.h"
#include "TagLibraryContext.h"
#include "platform/PosTagger.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace kestrum {

// Proposes up to eight tags for a text: nouns and adjectives in lemma form,
// stop words and Russian infinitives removed, ranked by frequency, with tags
// that have become too generic in the library left out. Pure function of its
// arguments and the read-only tables: safe on any thread, concurrently.
//
// Cost is bounded: only the first kMaxAnalysedLength characters of a text are
// analysed (cut at a blank), words longer than 64 characters are never
// analysed, and ranking is O(n log n) in the number of distinct words.
class TagProposer {
public:
    static constexpr qsizetype kMaxTags = 8;
    static constexpr qsizetype kMaxAnalysedLength = 32 * 1024;

    TagProposer(std::shared_ptr<const LanguageRecognizer> recognizer, std::shared_ptr<const PosTagger> tagger);

    // The whole selection: detection, ranking, the library rule, at most 8.
    QStringList analyzeTags(const QString& text, const std::optional<TagLibraryContext>& libraryContext) const;

    // Candidate words of `text`, best first, no length limit. `language` is
    // normally detectLanguage() of the same text.
    QStringList rankCandidates(const QString& text, const QString& language) const;

    QString detectLanguage(const QString& text) const { return m_detector.detectLanguage(text); }

    // The part of a text that is analysed.
    static QString analysedPart(const QString& text);

private:
    TagLanguageDetector m_detector;
    std::shared_ptr<const PosTagger> m_tagger;
};

} // namespace kestrum
