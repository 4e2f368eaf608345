#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexMatcher;
class RegexPattern;
class UnicodeString;
U_NAMESPACE_END

namespace kestrum {

// Code-unit offsets of a match in the searched text.
struct RegexMatch {
    qsizetype start = 0;
    qsizetype end = 0;
};

// An ICU regular expression for text from outside (the selection, the
// screen): every search stops after a time limit and never looks past
// `maxInputLength` code units, so a pathological text cannot stall a worker.
// A search that runs out of time finds nothing. Compiled once; safe to use
// from several threads at a time.
//
// `firstMatch` looks only at the start of a longer text; the operations that
// need the whole text (anchored tests, all matches, removal) refuse it.
class BoundedRegex {
public:
    static constexpr int defaultTimeLimit = 200; // ICU match steps, roughly milliseconds
    static constexpr qsizetype defaultMaxInputLength = 64 * 1024;

    enum class Anchor { Anywhere, Start, Whole };

    // `flags` are ICU's URegexpFlag bits (UREGEX_CASE_INSENSITIVE, ...).
    explicit BoundedRegex(const QString& pattern, uint32_t flags = 0, int timeLimit = defaultTimeLimit,
                          qsizetype maxInputLength = defaultMaxInputLength);
    ~BoundedRegex();
    BoundedRegex(const BoundedRegex&) = delete;
    BoundedRegex& operator=(const BoundedRegex&) = delete;

    bool isValid() const { return m_pattern != nullptr; }
    qsizetype maxInputLength() const { return m_maxInputLength; }

    // The first match at or after `from`.
    std::optional<RegexMatch> firstMatch(const QString& text, qsizetype from = 0) const;

    // Whether the pattern matches anywhere, at the start, or the whole text;
    // nothing when the search could not be made (invalid pattern, time out,
    // text over the cap).
    std::optional<bool> test(const QString& text, Anchor anchor = Anchor::Anywhere) const;
    // All non-overlapping matches, left to right. `deadline` bounds the whole
    // collection, for texts with many matches that are each slow but within
    // the limit; nothing when it expires or any search could not be made.
    std::optional<QList<RegexMatch>> allMatches(const QString& text,
                                                QDeadlineTimer deadline = QDeadlineTimer::Forever) const;
    // The text with every match taken out; nothing when the search could not be made.
    std::optional<QString> removeAll(const QString& text) const;

private:
    // A matcher over `input` with the time limit set; null when ICU refuses.
    std::unique_ptr<icu::RegexMatcher> matcher(const icu::UnicodeString& input) const;
    // `search(matcher, status)` on the whole text; nothing when the text is
    // over the cap, no matcher could be made or ICU reported a failure.
    template<typename Result, typename Search>
    std::optional<Result> onWholeText(const QString& text, Search search) const;

    std::unique_ptr<icu::RegexPattern> m_pattern;
    int m_timeLimit;
    qsizetype m_maxInputLength;
};

} // namespace kestrum
