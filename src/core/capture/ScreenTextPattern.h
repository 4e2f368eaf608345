#pragma once

#include "core/language/BoundedRegex.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kestrum {

// An ICU regular expression for text read from the screen. Screen text is
// outside input and some of our patterns backtrack badly on long runs of
// letters and hyphens, so every search runs under a time limit and refuses
// texts longer than a cap. A pattern that does not compile, a search that
// runs out of time and a text over the cap all count as "no match".
//
// Compiled once; the object is immutable and may be shared across threads.
class ScreenTextPattern {
public:
    enum class Case { Insensitive, Sensitive };

    // Longest text searched, in UTF-16 units; scene analysis cuts its input to this.
    static constexpr int kMaxTextLength = 32 * 1024;
    // ICU match-engine steps per search, on the order of milliseconds.
    static constexpr int kTimeLimit = 200;
    // Wall-clock bound for collecting all matches of one text.
    static constexpr int kTotalTimeMs = 1000;

    explicit ScreenTextPattern(const QString& pattern, Case caseMode = Case::Insensitive);

    bool isValid() const { return m_regex.isValid(); }

    // Texts of all non-overlapping matches, left to right; nothing when the
    // pattern could not be used on this text (invalid, timed out, text too long).
    std::optional<QStringList> tryMatches(const QString& text) const;

    // The same search with "could not be used" read as "no match".
    QStringList matches(const QString& text) const;
    int count(const QString& text) const;
    bool hasMatch(const QString& text) const;
    std::optional<QString> firstMatch(const QString& text) const;
    // The pattern matches at the start of the text (not necessarily to its end).
    bool matchesAtStart(const QString& text) const;
    // The pattern matches the whole text.
    bool matchesWhole(const QString& text) const;
    // Every match replaced by the literal replacement; the text unchanged when
    // the pattern could not be used.
    QString removeAll(const QString& text) const;

private:
    BoundedRegex m_regex;
};

} // namespace kestrum
