/*
 * Guesses a line's language by counting the words that exactly one candidate's list holds. Each
 * run of letters is stripped of accents and lower-cased, then looked up in the list of every
 * candidate, and the language with the clear lead wins. The lists must therefore hold their words
 * in that same stripped form, or they never match.
 */
#include "LatinLanguageGuess.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace kestrum {

namespace {

// Frequent short words of each language, without accents. Words shared by
// several languages ("de", "la") are left out; those some of the lists
// share ("con", "una") count only when one candidate alone has them.
const QHash<QString, QSet<QString>>& commonWords()
{
    static const QHash<QString, QSet<QString>> words{
        {"en", {"the", "and", "of", "to", "is", "are", "with", "for", "this", "that", "you", "your", "on", "be",
                "was", "not", "have", "from", "please", "will"}},
        {"de", {"der", "die", "das", "und", "ist", "nicht", "sich", "mit", "den", "dem", "ein", "eine", "einen",
                "auf", "fur", "auch", "sie", "wir", "ich", "zu", "oder", "wird", "sind", "uber", "bei", "nach",
                "aus", "lasst", "kann", "werden"}},
        {"fr", {"le", "les", "des", "et", "est", "une", "du", "pour", "dans", "pas", "qui", "sur", "au", "aux",
                "avec", "vous", "nous", "ce", "cette", "sont", "ou", "mais", "il", "elle", "je"}},
        {"es", {"el", "los", "las", "y", "es", "un", "una", "del", "por", "para", "con", "al", "lo", "como",
                "pero", "su", "sus", "esta", "esto", "son", "muy", "hay", "se"}},
        {"it", {"il", "di", "che", "e", "gli", "della", "delle", "dei", "per", "non", "sono", "con", "una",
                "alla", "nel", "nella", "questo", "questa", "anche", "piu", "come", "ma", "si", "lo"}},
        {"pt", {"o", "os", "as", "do", "da", "dos", "das", "e", "um", "uma", "em", "no", "na", "nao", "com",
                "para", "por", "que", "se", "mais", "voce", "sao", "ao"}},
    };
    return words;
}

// Decomposition splits an accented letter into its base and a combining mark, and the mark is
// dropped: "Für" becomes "fur". Letters without a decomposition, such as "ß", stay.
QString withoutAccents(const QString& word)
{
    QString plain;
    for (const QChar c : word.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c;
    }
    return plain.toLower();
}

} // namespace

// Candidates must be distinct, since one listed twice counts as two owners of its words. For "con
// una casa", Spanish against Italian scores nothing because both have "con" and "una"; English
// against Italian gives Italian two hits.
QString LatinLanguageGuess::of(const QString& line, const QStringList& candidates)
{
    // A word counts for a language only when no other candidate has it.
    QHash<QString, int> hits;
    static const QRegularExpression letters(QStringLiteral("\\p{L}+"));
    auto words = letters.globalMatch(line);
    while (words.hasNext()) {
        const QString word = withoutAccents(words.next().captured());
        QString owner;
        int owners = 0;
        for (const QString& language : candidates) {
            // A code without a list yields an empty set here and so never owns a word.
            if (commonWords().value(language).contains(word)) {
                owner = language;
                ++owners;
            }
        }
        if (owners == 1)
            ++hits[owner];
    }
    QString best;
    int most = 0;
    int second = 0;
    // The hash has no fixed order, but a tie leaves second equal to most whichever comes first:
    // hits of 3 and 3 give an empty result, 2 and 1 give the leader.
    for (auto it = hits.cbegin(); it != hits.cend(); ++it) {
        if (it.value() > most) {
            second = most;
            most = it.value();
            best = it.key();
        } else if (it.value() > second) {
            second = it.value();
        }
    }
    return most >= 2 && most > second ? best : QString();
}

} // namespace kestrum
