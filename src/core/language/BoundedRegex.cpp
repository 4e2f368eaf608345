/*
 * Compiles one ICU pattern and runs each search on a fresh matcher, so concurrent calls share no
 * search state. A long text is shortened for firstMatch, while test, allMatches and removeAll go
 * through onWholeText, which turns it away. An empty optional means the search could not be
 * completed or, from firstMatch, also that nothing matched.
 */
#include "BoundedRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace kestrum {

namespace {

// A read-only view of the text's code units; the text must outlive it.
icu::UnicodeString view(const QString& text, qsizetype length)
{
    // False tells ICU not to expect a NUL right after the given length, which matters for a
    // shortened view. The buffer is aliased, not copied.
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(length));
}

} // namespace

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

std::unique_ptr<icu::RegexMatcher> BoundedRegex::matcher(const icu::UnicodeString& input) const
{
    if (!m_pattern)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to the input without copying it, so callers keep the view in a local
    // declared before the matcher.
    std::unique_ptr<icu::RegexMatcher> result(m_pattern->matcher(input, status));
    if (U_SUCCESS(status))
        result->setTimeLimit(m_timeLimit, status);
    if (U_FAILURE(status))
        return nullptr;
    return result;
}

template<typename Result, typename Search>
std::optional<Result> BoundedRegex::onWholeText(const QString& text, Search search) const
{
    if (text.size() > m_maxInputLength)
        return std::nullopt;
    const icu::UnicodeString input = view(text, text.size());
    const std::unique_ptr<icu::RegexMatcher> m = matcher(input);
    if (!m)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::optional<Result> result = search(*m, status);
    // A timed-out find also returns false; without this check test would report "no match" and
    // allMatches a list cut short.
    if (U_FAILURE(status))
        return std::nullopt;
    return result;
}

std::optional<RegexMatch> BoundedRegex::firstMatch(const QString& text, qsizetype from) const
{
    // With a cap of 65536 and a text of 70000 units, the view is 65536 long, or 65535 when unit
    // 65535 is a high surrogate.
    qsizetype length = qMin(text.size(), m_maxInputLength);
    // Never cut a surrogate pair in two.
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    // Equal to the length is allowed, since an empty match can sit at the very end.
    if (from < 0 || from > length)
        return std::nullopt;

    const icu::UnicodeString input = view(text, length);
    const std::unique_ptr<icu::RegexMatcher> m = matcher(input);
    if (!m)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!m->find(int64_t(from), status) || U_FAILURE(status))
        return std::nullopt;
    RegexMatch match;
    match.start = m->start(status);
    match.end = m->end(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return match;
}

std::optional<bool> BoundedRegex::test(const QString& text, Anchor anchor) const
{
    return onWholeText<bool>(text, [anchor](icu::RegexMatcher& m, UErrorCode& status) -> std::optional<bool> {
        switch (anchor) {
        // For the pattern "ab" and the text "abc", Start gives true and Whole gives false.
        case Anchor::Start: return m.lookingAt(status);
        case Anchor::Whole: return m.matches(status);
        case Anchor::Anywhere: break;
        }
        return m.find(status);
    });
}

std::optional<QList<RegexMatch>> BoundedRegex::allMatches(const QString& text, QDeadlineTimer deadline) const
{
    return onWholeText<QList<RegexMatch>>(
        text, [deadline](icu::RegexMatcher& m, UErrorCode& status) -> std::optional<QList<RegexMatch>> {
            QList<RegexMatch> found;
            while (m.find(status)) {
                // Looked at between matches only, so a single slow find is stopped by the
                // matcher's own time limit instead.
                if (deadline.hasExpired())
                    return std::nullopt;
                found << RegexMatch{m.start(status), m.end(status)};
            }
            return found;
        });
}

std::optional<QString> BoundedRegex::removeAll(const QString& text) const
{
    return onWholeText<QString>(text, [](icu::RegexMatcher& m, UErrorCode& status) -> std::optional<QString> {
        // One pass, without rescanning the result: taking "ab" out of "aabb" leaves "ab".
        const icu::UnicodeString result = m.replaceAll(icu::UnicodeString(), status);
        return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
    });
}

} // namespace kestrum
