#include "ScreenTextPattern.h"

#include <QDeadlineTimer>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace kestrum {

namespace {

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

ScreenTextPattern::ScreenTextPattern(const QString& pattern, Case caseMode)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const uint32_t flags = caseMode == Case::Insensitive ? UREGEX_CASE_INSENSITIVE : 0;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(toIcu(pattern), flags, parseError, status));
    if (U_SUCCESS(status))
        m_pattern = std::move(compiled);
}

ScreenTextPattern::~ScreenTextPattern() = default;

std::optional<QStringList> ScreenTextPattern::tryMatches(const QString& text) const
{
    if (!m_pattern || text.size() > kMaxTextLength)
        return std::nullopt;
    const icu::UnicodeString input = toIcu(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    if (U_FAILURE(status))
        return std::nullopt;
    matcher->setTimeLimit(kTimeLimit, status);
    // The step limit guards each search; the deadline bounds a text with many
    // matches that are each slow but within the limit.
    const QDeadlineTimer deadline(kTotalTimeMs);
    QStringList found;
    while (matcher->find(status)) {
        if (deadline.hasExpired())
            return std::nullopt;
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        if (U_FAILURE(status))
            return std::nullopt;
        found << fromIcu(input.tempSubStringBetween(start, end));
    }
    if (U_FAILURE(status))
        return std::nullopt;
    return found;
}

QStringList ScreenTextPattern::matches(const QString& text) const
{
    return tryMatches(text).value_or(QStringList());
}

int ScreenTextPattern::count(const QString& text) const
{
    return static_cast<int>(matches(text).size());
}

bool ScreenTextPattern::hasMatch(const QString& text) const
{
    return tryAnchored(text, Anchor::Anywhere).value_or(false);
}

std::optional<QString> ScreenTextPattern::firstMatch(const QString& text) const
{
    if (!m_pattern || text.size() > kMaxTextLength)
        return std::nullopt;
    const icu::UnicodeString input = toIcu(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    if (U_FAILURE(status))
        return std::nullopt;
    matcher->setTimeLimit(kTimeLimit, status);
    if (!matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromIcu(input.tempSubStringBetween(start, end));
}

bool ScreenTextPattern::matchesAtStart(const QString& text) const
{
    return tryAnchored(text, Anchor::Start).value_or(false);
}

bool ScreenTextPattern::matchesWhole(const QString& text) const
{
    return tryAnchored(text, Anchor::Whole).value_or(false);
}

QString ScreenTextPattern::removeAll(const QString& text) const
{
    if (!m_pattern || text.size() > kMaxTextLength)
        return text;
    const icu::UnicodeString input = toIcu(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    if (U_FAILURE(status))
        return text;
    matcher->setTimeLimit(kTimeLimit, status);
    const icu::UnicodeString result = matcher->replaceAll(icu::UnicodeString(), status);
    if (U_FAILURE(status))
        return text;
    return fromIcu(result);
}

std::optional<bool> ScreenTextPattern::tryAnchored(const QString& text, Anchor anchor) const
{
    if (!m_pattern || text.size() > kMaxTextLength)
        return std::nullopt;
    const icu::UnicodeString input = toIcu(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    if (U_FAILURE(status))
        return std::nullopt;
    matcher->setTimeLimit(kTimeLimit, status);
    bool found = false;
    switch (anchor) {
    case Anchor::Anywhere: found = matcher->find(status); break;
    case Anchor::Start: found = matcher->lookingAt(status); break;
    case Anchor::Whole: found = matcher->matches(status); break;
    }
    if (U_FAILURE(status))
        return std::nullopt;
    return found;
}

} // namespace kestrum
