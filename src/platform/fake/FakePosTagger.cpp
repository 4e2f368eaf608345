/*
 * Cuts a text into words in one pass and looks each up in the table of the given language. Setting
 * a word also makes its language supported. The mutex covers just the call records, so languages
 * and words must be set up before other threads start tagging.
 */
#include "FakePosTagger.h"

namespace kestrum {

void FakePosTagger::setWord(const QString& language, const QString& word, std::optional<LexicalClass> lexicalClass,
                            const QString& lemma)
{
    m_languages.insert(language);
    m_words[language].insert(word.toLower(), Entry{lexicalClass, lemma});
}

QList<PosToken> FakePosTagger::tag(const QString& text, const QString& language) const
{
    {
        QMutexLocker lock(&m_mutex);
        // Recorded before the support check, so refused languages show up in calls() too.
        m_calls.append(language);
    }
    if (!supports(language))
        return {};
    const QHash<QString, Entry> words = m_words.value(language);
    QList<PosToken> tokens;
    qsizetype start = -1;
    // Runs one step past the end so that a word ending the text is closed as well. "Ein Hund"
    // gives start 0, length 3 and start 4, length 4.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // Characters beyond the 16-bit range come as two surrogates, neither of which counts as a
        // letter alone; accepting both keeps such words whole.
        const bool inWord = i < text.size() && (text[i].isLetterOrNumber() || text[i].isMark() || text[i].isSurrogate());
        if (inWord && start < 0)
            start = i;
        if (!inWord && start >= 0) {
            const QString word = text.mid(start, i - start).toLower();
            const auto it = words.constFind(word);
            PosToken token;
            token.start = start;
            token.length = i - start;
            if (it != words.constEnd()) {
                token.lexicalClass = it->lexicalClass;
                token.lemma = it->lemma;
            } else {
                token.lexicalClass = m_unknownClass;
            }
            tokens.append(token);
            start = -1;
        }
    }
    return tokens;
}

QStringList FakePosTagger::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void FakePosTagger::prepare(const QString& language) const
{
    QMutexLocker lock(&m_mutex);
    m_prepared << language;
}

QStringList FakePosTagger::prepared() const
{
    QMutexLocker lock(&m_mutex);
    return m_prepared;
}

} // namespace kestrum
