/*
 * Tags German and Russian text word by word. tag() picks the dictionary of the language,
 * splitWords() cuts the text into words with offsets and a sentence-start mark, and tagGerman() or
 * tagRussian() turns each word into one token, in text order. German relies on capital letters and
 * on the affix flags from analyse(); Russian on a pronoun list, then on spelling and the ending of
 * the stem. The dictionaries are the one state kept between calls; they load on the first query
 * and do their own locking.
 */
#include "HunspellPosTagger.h"

#include "HunspellDictionary.h"
#include "RussianPronouns.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace kestrum {

namespace {

// Start and length count UTF-16 units of the whole text, so they go into PosToken unchanged.
struct Word {
    qsizetype start;
    qsizetype length;
    bool sentenceStart;
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// Word segments (Unicode word boundaries) holding a letter or digit, each
// marked when it opens a sentence.
QList<Word> splitWords(const QString& text)
{
    QList<Word> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype previous = 0;
    qsizetype lastEnd = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype position = finder.position();
        bool word = false;
        for (qsizetype i = previous; i < position && !word; ++i)
            word = isWordChar(text[i]);
        if (word) {
            // The gap since the last word decides: in "Ja. Nein" lastEnd is 2 and previous is 4,
            // so ". " is searched and the full stop marks "Nein" as a sentence start. The first
            // word is marked whatever stands before it.
            bool start = words.isEmpty();
            for (qsizetype i = lastEnd; i < previous && !start; ++i) {
                const char16_t c = text[i].unicode();
                start = c == u'.' || c == u'!' || c == u'?' || c == u':' || c == u'\n' || c == u'\u2026';
            }
            words.append({previous, position - previous, start});
            lastEnd = position;
        }
        previous = position;
    }
    return words;
}

// German noun inflection: plural and case endings, umlaut plurals, -in/-innen.
const QSet<QString>& germanNounInflection()
{
    static const QSet<QString> kFlags{QStringLiteral("E"), QStringLiteral("N"), QStringLiteral("P"),
                                      QStringLiteral("p"), QStringLiteral("R"), QStringLiteral("S"),
                                      QStringLiteral("T"), QStringLiteral("q"), QStringLiteral("Q"),
                                      QStringLiteral("f"), QStringLiteral("F")};
    return kFlags;
}

// True for an empty list too, so a stem reached without any affix passes.
bool onlyInflection(const QStringList& flags)
{
    for (const QString& f : flags) {
        if (!germanNounInflection().contains(f))
            return false;
    }
    return true;
}

// Characters that are not letters do not count against it: "A4" is all upper.
bool isAllUpper(const QString& word)
{
    for (QChar c : word) {
        if (c.isLetter() && !c.isUpper())
            return false;
    }
    return true;
}

// The word itself when it is one of its own stems, else the shortest capitalised stem reached by
// inflection alone, the first among equals. For "Häuser" an analysis with stem "Haus" and flag "p"
// passes, since "p" is in the set, and "Haus" is the lemma. When no stem fits, the word comes back
// unchanged, so the caller need not test for an empty lemma.
QString germanNounLemma(const QString& word, HunspellDictionary& dictionary)
{
    QString best;
    for (const HunspellDictionary::Analysis& a : dictionary.analyse(word)) {
        if (a.stem.isEmpty() || !a.stem.front().isUpper() || !onlyInflection(a.flags))
            continue;
        if (a.stem == word)
            return word;
        if (best.isEmpty() || a.stem.size() < best.size())
            best = a.stem;
    }
    return best.isEmpty() ? word : best;
}

// The flags do not matter here, unlike in germanNounLemma(): one capitalised stem is enough.
bool germanKnownAsNoun(const QString& word, HunspellDictionary& dictionary)
{
    for (const HunspellDictionary::Analysis& a : dictionary.analyse(word)) {
        if (!a.stem.isEmpty() && a.stem.front().isUpper())
            return true;
    }
    return false;
}

// The adjective's base form when `word` is a declined or plain adjective.
QString germanAdjectiveLemma(const QString& word, HunspellDictionary& dictionary)
{
    for (const HunspellDictionary::Analysis& a : dictionary.analyse(word)) {
        // A lower-case stem is required because German noun stems carry a capital.
        if (!a.stem.isEmpty() && a.stem.front().isLower()
            && (a.flags.contains(QStringLiteral("A")) || a.flags.contains(QStringLiteral("C"))))
            return a.stem;
    }
    // A base form declines: "schön" has "schöne".
    for (const HunspellDictionary::Analysis& a : dictionary.analyse(word + u'e')) {
        // The stem must equal `word`, so that the added "e" is an ending of this very word and not
        // part of a different one.
        if (a.stem == word && a.flags.contains(QStringLiteral("A")))
            return word;
    }
    return {};
}

bool endsWithAny(const QString& word, std::initializer_list<const char16_t*> endings)
{
    for (const char16_t* e : endings) {
        if (word.endsWith(QString::fromUtf16(e)))
            return true;
    }
    return false;
}

} // namespace

// Sets up the paths only; the files are read by the first query or by prepare().
HunspellPosTagger::HunspellPosTagger(QString dictionaryDir)
{
    const QString de = dictionaryDir + QStringLiteral("/de_DE");
    const QString ru = dictionaryDir + QStringLiteral("/ru_RU");
    m_dictionaries.insert(QStringLiteral("de"),
                          std::make_shared<HunspellDictionary>(de + QStringLiteral(".aff"), de + QStringLiteral(".dic")));
    m_dictionaries.insert(QStringLiteral("ru"),
                          std::make_shared<HunspellDictionary>(ru + QStringLiteral(".aff"), ru + QStringLiteral(".dic")));
}

HunspellPosTagger::~HunspellPosTagger() = default;

// Gives a null pointer for a language other than de and ru, which is why supports(), prepare() and
// tag() test the result.
std::shared_ptr<HunspellDictionary> HunspellPosTagger::dictionary(const QString& language) const
{
    return m_dictionaries.value(language);
}

bool HunspellPosTagger::supports(const QString& language) const
{
    const auto d = dictionary(language);
    return d && d->isAvailable();
}

void HunspellPosTagger::prepare(const QString& language) const
{
    if (const auto d = dictionary(language))
        d->prepare();
}

void HunspellPosTagger::release() const
{
    for (const std::shared_ptr<HunspellDictionary>& d : m_dictionaries)
        d->release();
}

QList<PosToken> HunspellPosTagger::tag(const QString& text, const QString& language) const
{
    const auto d = dictionary(language);
    if (!d || !d->isAvailable())
        return {};
    if (language == QLatin1String("de"))
        return tagGerman(text, *d);
    // The map holds de and ru alone, so what gets here is Russian; a further language would need
    // its own branch above.
    return tagRussian(text, *d);
}

QList<PosToken> HunspellPosTagger::tagGerman(const QString& text, HunspellDictionary& dictionary) const
{
    QList<PosToken> tokens;
    for (const Word& w : splitWords(text)) {
        const QString word = text.mid(w.start, w.length);
        PosToken token{w.start, w.length, LexicalClass::OtherWord, QString()};
        const QChar first = word.front();
        if (first.isUpper()) {
            const bool acronym = word.size() > 1 && isAllUpper(word);
            // The tests stop at the first that holds, so the dictionary is asked only about words
            // at a sentence start. There a capital proves nothing: a word without a capitalised
            // stem whose lower-case form is spelled right goes on to the adjective check.
            const bool noun = acronym || !w.sentenceStart || germanKnownAsNoun(word, dictionary)
                || !dictionary.spell(word.toLower());
            if (noun) {
                token.lexicalClass = LexicalClass::Noun;
                token.lemma = acronym ? word : germanNounLemma(word, dictionary);
            } else {
                // Lowered because the base-form check compares the stem with the word exactly.
                const QString adjective = germanAdjectiveLemma(word.toLower(), dictionary);
                if (!adjective.isEmpty()) {
                    token.lexicalClass = LexicalClass::Adjective;
                    token.lemma = adjective;
                }
            }
        } else if (first.isLetter()) {
            const QString adjective = germanAdjectiveLemma(word, dictionary);
            if (!adjective.isEmpty()) {
                token.lexicalClass = LexicalClass::Adjective;
                token.lemma = adjective;
            }
        } else {
            token.lexicalClass = LexicalClass::Number;
        }
        tokens.append(token);
    }
    return tokens;
}

QList<PosToken> HunspellPosTagger::tagRussian(const QString& text, HunspellDictionary& dictionary) const
{
    QList<PosToken> tokens;
    for (const Word& w : splitWords(text)) {
        PosToken token{w.start, w.length, std::nullopt, QString()};
        // Only this copy is lowered, as RussianPronouns::contains() needs; the token keeps the
        // offsets of the original text.
        const QString word = text.mid(w.start, w.length).toLower();
        // A pronoun gets a class but no lemma; a word that neither test accepts keeps both unset.
        if (RussianPronouns::contains(word)) {
            token.lexicalClass = LexicalClass::Pronoun;
        } else if (dictionary.spell(word)) {
            const QStringList stems = dictionary.stems(word);
            const QString lemma = stems.isEmpty() ? word : stems.first().toLower();
            token.lemma = lemma;
            // The adjective endings are tried before the verb endings, and noun is what remains.
            // The reflexive endings need their own entries: "учиться" ends in "ся" and would not
            // match "ть".
            if (endsWithAny(lemma, {u"ый", u"ий", u"ой"}))
                token.lexicalClass = LexicalClass::Adjective;
            else if (endsWithAny(lemma, {u"ть", u"ти", u"чь", u"ться", u"тись"}))
                token.lexicalClass = LexicalClass::Verb;
            else
                token.lexicalClass = LexicalClass::Noun;
        }
        tokens.append(token);
    }
    return tokens;
}

} // namespace kestrum
