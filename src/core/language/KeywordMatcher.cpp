#include "KeywordMatcher.h"

#include <QSet>

namespace kestrum {

namespace {

char32_t codePointBefore(QStringView text, qsizetype at)
{
    const QChar c = text[at - 1];
    if (c.isLowSurrogate() && at >= 2 && text[at - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[at - 2], c);
    return c.unicode();
}

char32_t codePointAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[at + 1]);
    return c.unicode();
}

bool isWordPart(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing
           || QChar::category(c) == QChar::Mark_SpacingCombining;
}

// Endings of the plural, of the cases and of verb forms in the six
// languages, folded (no accents, lower case). A keyword followed by one of
// them still names its word.
const QSet<QString>& inflectionEndings()
{
    static const QSet<QString> endings{
        // en, fr, es, it, de
        "s", "es", "e", "en", "er", "ers", "n", "ern", "ed", "ing", "y", "a", "as", "o", "os", "i", "x", "in",
        "innen",
        // ru
        "а", "я", "у", "ю", "е", "и", "ы", "ом", "ем", "ой", "ей", "ов", "ев", "ам", "ям", "ами", "ями", "ах", "ях",
        "ий", "ый", "ая", "ое", "ые", "ие", "ого", "ему", "ому", "ых", "их"};
    return endings;
}

} // namespace

KeywordMatcher::KeywordMatcher(const QString& foldedText, const CompoundWords* compounds)
    : m_text(foldedText)
    , m_compounds(compounds)
{
}

bool KeywordMatcher::contains(const QString& keyword)
{
    if (keyword.isEmpty())
        return false;
    const char32_t first = codePointAt(keyword, 0);
    const char32_t last = codePointBefore(keyword, keyword.size());
    for (qsizetype at = m_text.indexOf(keyword); at >= 0; at = m_text.indexOf(keyword, at + 1)) {
        if ((startsAWord(at, first) || partStartsAt(at)) && endsAWord(at + keyword.size(), last))
            return true;
    }
    return false;
}

// Letters of another script just before (Chinese text around "python") do
// not join the word.
bool KeywordMatcher::startsAWord(qsizetype at, char32_t keywordStart) const
{
    if (at == 0)
        return true;
    const char32_t before = codePointBefore(m_text, at);
    if (!isWordPart(before))
        return true;
    return QChar::isLetter(before) && QChar::script(before) != QChar::script(keywordStart);
}

bool KeywordMatcher::endsAWord(qsizetype end, char32_t keywordEnd)
{
    // The rest of the word: letters of the keyword's script, then digits
    // ("python3", "html5") that do not change the word.
    qsizetype restEnd = end;
    while (restEnd < m_text.size()) {
        const char32_t c = codePointAt(m_text, restEnd);
        if (!isWordPart(c) || (QChar::isLetter(c) && QChar::script(c) != QChar::script(keywordEnd))
            || QChar::isDigit(c))
            break;
        restEnd += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    const QString rest = m_text.mid(end, restEnd - end);
    if (rest.isEmpty() || inflectionEndings().contains(rest))
        return true;
    // English doubles a final consonant before some endings: "debugging",
    // "travelled".
    static const QSet<QString> afterDoubling{"ing", "ed", "er", "ers"};
    if (rest.size() >= 3 && rest[0].unicode() == keywordEnd && afterDoubling.contains(rest.mid(1)))
        return true;
    return false;
}

bool KeywordMatcher::partStartsAt(qsizetype at)
{
    if (!m_compounds || at <= 0 || at >= m_text.size() || !isWordPart(m_text[at].unicode())
        || !isWordPart(m_text[at - 1].unicode()))
        return false;
    qsizetype start = at;
    while (start > 0 && isWordPart(m_text[start - 1].unicode()))
        --start;
    qsizetype end = at;
    while (end < m_text.size() && isWordPart(m_text[end].unicode()))
        ++end;
    const QString word = m_text.mid(start, end - start);
    auto found = m_parts.constFind(word);
    if (found == m_parts.constEnd())
        found = m_parts.insert(word, m_compounds->partStarts(word));
    return found->contains(at - start);
}

} // namespace kestrum
