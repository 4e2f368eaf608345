#include "PromptCardText.h"

#include "core/l10n/L10n.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace kestrum::PromptCardText {

namespace {

constexpr qsizetype compactLimit = 268;
constexpr qsizetype compactKept = 266;
constexpr qsizetype comfortableLimit = 301;
constexpr qsizetype comfortableKept = 299;
const QString ellipsis = QStringLiteral("\u2026");

// Code-unit offset after the first `count` graphemes, or -1 when the text
// has no more than `count` of them. With `earlier`, the offset after the
// first `earlierCount` (fewer) graphemes too, from the same walk.
qsizetype offsetAfter(const QString& text, qsizetype count, qsizetype* earlier = nullptr, qsizetype earlierCount = 0)
{
    // A finder reads its whole text first: only a start of a long one is
    // given, wider until it holds `count` characters. Boundaries before the
    // start's end are the whole text's (a character's rules look back, and
    // one code point ahead); the one at its end may not be.
    qsizetype window = std::min(text.size(), 2 * count + 16);
    for (;;) {
        const bool whole = window == text.size();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), window);
        qsizetype seen = 0;
        qsizetype position = 0;
        while ((position = finder.toNextBoundary()) != -1) {
            if (!whole && position >= window)
                break;
            ++seen;
            if (earlier && seen == earlierCount)
                *earlier = position;
            if (seen == count)
                return position < text.size() ? position : -1;
        }
        if (whole)
            return -1;
        window = std::min(text.size(), 4 * window);
    }
}

QString truncated(const std::optional<QString>& text, qsizetype limit, qsizetype kept)
{
    if (!text)
        return {};
    // Cheap exit: a text with fewer code units than the limit has fewer
    // characters too.
    if (text->size() < limit)
        return *text;
    qsizetype keptEnd = 0;
    if (offsetAfter(*text, limit - 1, &keptEnd, kept) == -1)
        return *text;
    return text->left(keptEnd) + ellipsis;
}

} // namespace

qsizetype characterCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString leftCharacters(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    const qsizetype end = offsetAfter(text, count);
    return end == -1 ? text : text.left(end);
}

QString textPreview(const std::optional<QString>& loadedText)
{
    return truncated(loadedText, compactLimit, compactKept);
}

QString comfortableTextPreviewValue(const std::optional<QString>& loadedText)
{
    return truncated(loadedText, comfortableLimit, comfortableKept);
}

int compactPreviewBaseSize(const QString& loadedText)
{
    if (loadedText.size() < 100)
        return 16;
    return offsetAfter(loadedText, 99) == -1 ? 16 : 13;
}

QString sourceName(const QString& sourceApp, AppLanguage language)
{
    if (sourceApp == QLatin1String("Unknown"))
        return L10n::text(QStringLiteral("unknownSource"), language);
    return sourceApp;
}

QString categoryHeader(const QString& category, AppLanguage language)
{
    return L10n::text(QStringLiteral("categoryLabel"), language).toUpper() + QStringLiteral(": ")
        + L10n::category(category, language);
}

QString dateText(const QDateTime& moment, const QLocale& locale)
{
    if (!moment.isValid())
        return {};
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The weekday with the separator that joins it to the rest.
    static const QRegularExpression leadingWeekday(QStringLiteral("^\\s*dddd[\\s,.]*"));
    static const QRegularExpression otherWeekday(QStringLiteral("[\\s,]*dddd"));
    format.remove(leadingWeekday);
    format.remove(otherWeekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    if (format.trimmed().isEmpty())
        return locale.toString(moment.toLocalTime().date(), QLocale::ShortFormat);
    return locale.toString(moment.toLocalTime().date(), format.trimmed());
}

QString starToolTip(int n, AppLanguage language)
{
    return L10n::text(QStringLiteral("rate"), language) + QStringLiteral(": ") + QString::number(n);
}

QString ratingAccessibilityValue(qint64 rating)
{
    return QString::number(rating) + QStringLiteral(" / 5");
}

} // namespace kestrum::PromptCardText
