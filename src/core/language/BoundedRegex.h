#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace kestrum {

// Code-unit offsets of a match in the searched text.
struct RegexMatch {
    qsizetype start = 0;
    qsizetype end = 0;
};

// An ICU regular expression for text from outside (the selection, the
// screen): the search stops after a time limit and looks only at the first
// `maxInputLength` code units, so a pathological text cannot stall a worker.
// A search that runs out of time finds nothing. Compiled once; safe to use
// from several threads at a time.
class BoundedRegex {
public:
    static constexpr int defaultTimeLimit = 200; // ICU match steps, roughly milliseconds
    static constexpr qsizetype defaultMaxInputLength = 64 * 1024;

    // `flags` are ICU's URegexpFlag bits (UREGEX_CASE_INSENSITIVE, ...).
    explicit BoundedRegex(const QString& pattern, uint32_t flags = 0, int timeLimit = defaultTimeLimit,
                          qsizetype maxInputLength = defaultMaxInputLength);
    ~BoundedRegex();
    BoundedRegex(const BoundedRegex&) = delete;
    BoundedRegex& operator=(const BoundedRegex&) = delete;

    bool isValid() const { return m_pattern != nullptr; }
    // The first match at or after `from`.
    std::optional<RegexMatch> firstMatch(const QString& text, qsizetype from = 0) const;

private:
    std::unique_ptr<icu::RegexPattern> m_pattern;
    int m_timeLimit;
    qsizetype m_maxInputLength;
};

} // namespace kestrum
