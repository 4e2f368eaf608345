#include "BoundedRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace kestrum {

BoundedRegex::BoundedRegex(const QString& pattern, uint32_t flags, int timeLimit, qsizetype maxInputLength)
    : m_timeLimit(timeLimit)
    , m_maxInputLength(maxInputLength)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const icu::UnicodeString source(reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(source, flags, parseError, status));
    if (U_SUCCESS(status))
        m_pattern = std::move(compiled);
}

BoundedRegex::~BoundedRegex() = default;

std::optional<RegexMatch> BoundedRegex::firstMatch(const QString& text, qsizetype from) const
{
    if (!m_pattern)
        return std::nullopt;
    qsizetype length = qMin(text.size(), m_maxInputLength);
    // Never cut a surrogate pair in two.
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    if (from < 0 || from > length)
        return std::nullopt;

    const icu::UnicodeString input(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(length));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    if (U_FAILURE(status))
        return std::nullopt;
    matcher->setTimeLimit(m_timeLimit, status);
    if (!matcher->find(int64_t(from), status) || U_FAILURE(status))
        return std::nullopt;
    RegexMatch match;
    match.start = matcher->start(status);
    match.end = matcher->end(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return match;
}

} // namespace kestrum
