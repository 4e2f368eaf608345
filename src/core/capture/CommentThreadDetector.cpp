/*
 * Decides from a screenshot's text whether it shows dated comments, and pairs each date with an
 * author and a body. commentsScene collects the date lines first, weighs them against the comment
 * words in the whole text, then walks the dates from top to bottom, looking upward for a name and
 * taking the text between the two or below. Lines used as a date or an author go into a set, so a
 * later date cannot claim them as its author. Both line tests use the same date pattern, so no
 * line passes as both a date and a nickname.
 */
#include "CommentThreadDetector.h"

#include "SceneText.h"

namespace kestrum {

namespace {

// Three forms: "12.03.2024", "12 марта 2024" and "march 12, 2024". Months are stems followed by
// further letters, so "март" also covers "марта".
const ScreenTextPattern& datePattern()
{
    static const ScreenTextPattern pattern(QString::fromUtf8(
        "(?:[0-9]{1,2}[./-][0-9]{1,2}[./-][0-9]{2,4})"
        "|(?:[0-9]{1,2}\\s+(?:янв|февр|март|апр|ма[йяе]|июн|июл|авг|сен|окт|нояб|дек|jan|feb|mar|apr|"
        "may|jun|jul|aug|sep|sept|oct|nov|dec|mär|mai|okt|dez|janv|févr|fevr|mars|avr|juin|juil|"
        "août|aout|déc|ene|abr|ago|dic|gen|mag|giu|lug|set|ott)[а-яёa-z]*\\.?(?:\\s+[0-9]{2,4})?)"
        "|(?:(?:jan|feb|mar|apr|may|jun|jul|aug|sep|sept|oct|nov|dec|mär|mai|okt|dez|janv|févr|fevr|"
        "mars|avr|juin|juil|août|aout|déc|ene|abr|ago|dic|gen|mag|giu|lug|set|ott)[а-яёa-z]*\\.?\\s+"
        "[0-9]{1,4}(?:\\s*,?\\s*[0-9]{2,4})?)"));
    return pattern;
}

const ScreenTextPattern& commentWordPattern()
{
    static const ScreenTextPattern pattern(QString::fromUtf8(
        "\\b(комментари|коммент|отзыв|отзывы|ответить|ответ|пожаловаться|нравится|лайк|поделиться|"
        "reply|comment|comments|respond|replies|like|share|follow|report|kommentar|kommentare|"
        "antworten|commentaire|commentaires|répondre|comentario|comentarios|responder|commento|"
        "commenti|rispondi)\\b"));
    return pattern;
}

bool hasPunctuation(const QString& line)
{
    static const QString punctuation = QString::fromUtf8(".!?…,;:()[]{}«»\"'");
    for (QChar c : line) {
        if (punctuation.contains(c))
            return true;
    }
    return false;
}

} // namespace

const QSet<QString>& CommentThreadDetector::reactionWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w : {"спасибо", "спс", "благодарю", "отлично", "класс", "круто", "супер",
                              "норм", "да", "нет", "ок", "окей", "ладно", "ага", "угу", "thanks",
                              "thx", "thank you", "great", "nice", "good", "love", "wow", "lol",
                              "ok", "cool", "awesome", "perfect", "best"})
            set.insert(QString::fromUtf8(w));
        return set;
    }();
    return words;
}

bool CommentThreadDetector::isDateLine(const QString& line)
{
    // The date pattern is not anchored and would find "24-03-12" inside "2024-03-12", so lines
    // that begin with a year have to be turned away separately.
    static const ScreenTextPattern yearFirst(QStringLiteral("^[0-9]{4}[./-]"));
    const int length = SceneText::graphemeCount(line);
    // The lower bound drops scraps such as "5 may" (5 characters), while "12 may" (6) passes.
    return length >= 6 && length <= 40 && datePattern().hasMatch(line)
        && SceneText::containsDecimalDigit(line) && !SceneText::timePattern().hasMatch(line)
        && !SceneText::addressPattern().hasMatch(line) && !yearFirst.matchesAtStart(line);
}

bool CommentThreadDetector::isNicknameLine(const QString& line)
{
    const int length = SceneText::graphemeCount(line);
    if (length < 2 || length > 40)
        return false;
    if (line.split(QChar(u' '), Qt::SkipEmptyParts).size() > 3)
        return false;
    // Reaction words are compared with the whole line: "Спасибо" is no name, but "Спасибо Анна"
    // may be one. An underscore is not in the punctuation list, so "john_doe" passes where
    // "john.doe" does not.
    return SceneText::letterPattern().hasMatch(line) && !datePattern().hasMatch(line)
        && !SceneText::timePattern().hasMatch(line) && !SceneText::addressPattern().hasMatch(line)
        && !hasPunctuation(line)
        && !reactionWords().contains(SceneText::trimWhitespace(line.toLower()));
}

std::optional<ScreenshotSceneInfo> CommentThreadDetector::commentsScene(const QString& text)
{
    const QStringList lines = SceneText::nonEmptyLines(text);
    if (lines.size() < 3)
        return std::nullopt;

    QList<qsizetype> dates;
    QSet<qsizetype> dateSet;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isDateLine(lines[i])) {
            dates << i;
            dateSet.insert(i);
        }
    }
    if (dates.isEmpty())
        return std::nullopt;
    const int words = commentWordPattern().count(text);
    // A single date needs a comment word to back it up. Two or more go on and are judged again at
    // the end.
    if (dates.size() == 1 && words == 0)
        return std::nullopt;

    QSet<qsizetype> used;
    QList<ScreenshotSceneRow> rows;
    bool someCommentHasText = false;
    for (const qsizetype d : dates) {
        std::optional<qsizetype> author;
        if (d >= 1) {
            // The nearest line is tried first, at most four up: for a date at index 6 these are 5,
            // 4, 3 and 2.
            for (qsizetype p = d - 1; p >= qMax<qsizetype>(0, d - 4); --p) {
                if (used.contains(p))
                    continue;
                if (isNicknameLine(lines[p])) {
                    author = p;
                    break;
                }
            }
        }
        QStringList commentLines;
        if (author) {
            for (qsizetype p = *author + 1; p < d; ++p)
                commentLines << lines[p];
        }
        // Covers both layouts. In "Anna", "Great video!", date, the body lies between author and
        // date. In "Anna", date, "Great video!" that gap is empty, so the body is read below the
        // date, up to the next date or name. A date without an author is read downward as well.
        if (commentLines.isEmpty()) {
            for (qsizetype p = d + 1; p < lines.size(); ++p) {
                if (dateSet.contains(p) || isNicknameLine(lines[p]))
                    break;
                commentLines << lines[p];
            }
        }
        used.insert(d);
        if (author)
            used.insert(*author);

        const QString commentText = commentLines.join(QChar(u' '));
        if (!commentText.isEmpty())
            someCommentHasText = true;
        const QString value = lines[d] + QString::fromUtf8(" — ") + commentText;
        rows.append({author ? lines[*author] : QString::fromUtf8("—"),
                     SceneText::trimmed(value, 170).value_or(value)});
    }
    // Several dates with no comment word and no text beside them are a bare list of dates, not a
    // thread.
    if (dates.size() >= 2 && words == 0 && !someCommentHasText)
        return std::nullopt;

    ScreenshotSceneInfo scene;
    scene.kind = ScreenshotSceneKind::comments;
    scene.count = rows.size();
    scene.rows = rows.mid(0, 4);
    return scene;
}

} // namespace kestrum
