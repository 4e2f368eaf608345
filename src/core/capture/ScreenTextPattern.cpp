/*
 * Turns the outcomes of one BoundedRegex into strings, counts and yes-or-no answers. tryMatches()
 * keeps a search that could not be carried out apart from one that found nothing; matches() merges
 * the two, and count() builds on it. The remaining searches go straight to the regex and put a
 * fallback in place of a missing answer.
 */
#include "ScreenTextPattern.h"

#include <unicode/uregex.h>

namespace kestrum {

ScreenTextPattern::ScreenTextPattern(const QString& pattern, Case caseMode)
    : m_regex(pattern, caseMode == Case::Insensitive ? UREGEX_CASE_INSENSITIVE : 0, kTimeLimit, kMaxTextLength)
{
}

std::optional<QStringList> ScreenTextPattern::tryMatches(const QString& text) const
{
    // The deadline is made anew for each call, so every text gets the full kTotalTimeMs, on top of
    // the limit for a single search.
    const std::optional<QList<RegexMatch>> found = m_regex.allMatches(text, QDeadlineTimer(kTotalTimeMs));
    if (!found)
        return std::nullopt;
    QStringList texts;
    texts.reserve(found->size());
    for (const RegexMatch& match : *found)
        texts << text.mid(match.start, match.end - match.start);
    return texts;
}

QStringList ScreenTextPattern::matches(const QString& text) const
{
    return tryMatches(text).value_or(QStringList());
}

int ScreenTextPattern::count(const QString& text) const
{
    // A failed search counts as 0, the same as no match.
    return static_cast<int>(matches(text).size());
}

bool ScreenTextPattern::hasMatch(const QString& text) const
{
    return m_regex.test(text, BoundedRegex::Anchor::Anywhere).value_or(false);
}

std::optional<QString> ScreenTextPattern::firstMatch(const QString& text) const
{
    // The regex would look at the start of a longer text; screen text over the cap is not searched at all.
    if (text.size() > kMaxTextLength)
        return std::nullopt;
    const std::optional<RegexMatch> match = m_regex.firstMatch(text);
    if (!match)
        return std::nullopt;
    // The end offset is exclusive: a match from 3 to 7 yields the four UTF-16 units 3 to 6.
    return text.mid(match->start, match->end - match->start);
}

bool ScreenTextPattern::matchesAtStart(const QString& text) const
{
    return m_regex.test(text, BoundedRegex::Anchor::Start).value_or(false);
}

bool ScreenTextPattern::matchesWhole(const QString& text) const
{
    return m_regex.test(text, BoundedRegex::Anchor::Whole).value_or(false);
}

QString ScreenTextPattern::removeAll(const QString& text) const
{
    return m_regex.removeAll(text).value_or(text);
}

} // namespace kestrum
