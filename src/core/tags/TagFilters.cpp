/*
 * Decides which words are unfit as tags, by lexical class, by stop-word list or by ending. The
 * script of a word, Latin or Cyrillic, selects the lists that isStopWordForScript() and
 * isJunkTag() consult, and both answer false for a word that mixes the two.
 */
#include "TagFilters.h"

#include "StopWords.h"
#include "TagText.h"

namespace kestrum {

namespace {

const char* const kLatinLanguages[] = {"en", "de", "fr", "es", "it"};

bool inAnyLatinList(const QString& word)
{
    for (const char* language : kLatinLanguages) {
        if (StopWords::contains(word, QLatin1String(language)))
            return true;
    }
    return false;
}

} // namespace

bool TagFilters::isFunctionClass(std::optional<LexicalClass> lexicalClass)
{
    if (!lexicalClass)
        return false;
    switch (*lexicalClass) {
    case LexicalClass::Conjunction:
    case LexicalClass::Determiner:
    case LexicalClass::Preposition:
    case LexicalClass::Pronoun:
    case LexicalClass::Adverb:
    case LexicalClass::Particle:
    case LexicalClass::Interjection:
        return true;
    default:
        return false;
    }
}

bool TagFilters::isStopWord(const QString& word, const QString& language)
{
    return StopWords::contains(word, language);
}

// Catches stop words of the script opposite to the text's language: with "ru" detected "the" is
// one, with "en" detected "и" is one. Words in the text's own script give false here; isStopWord()
// covers those.
bool TagFilters::isStopWordForScript(const QString& word, const QString& detectedLanguage)
{
    const bool latin = TagText::containsLatin(word);
    const bool cyrillic = TagText::containsCyrillic(word);
    if (latin) {
        if (cyrillic || detectedLanguage != QLatin1String("ru"))
            return false;
        return inAnyLatinList(word);
    }
    if (!cyrillic || detectedLanguage == QLatin1String("ru"))
        return false;
    return StopWords::contains(word, QStringLiteral("ru"));
}

bool TagFilters::isRussianVerbInfinitive(const QString& word)
{
    // Reflexive endings come off first, so "учиться" becomes "учить" and matches "ить".
    QString w = word;
    if (w.endsWith(u"ся") || w.endsWith(u"сь"))
        w.chop(2);
    static const char16_t* const kEndings[] = {u"ать", u"ять", u"еть", u"ить", u"ыть", u"оть", u"уть", u"ти"};
    for (const char16_t* ending : kEndings) {
        if (w.endsWith(QStringView(ending)))
            return true;
    }
    return false;
}

bool TagFilters::isJunkTag(const QString& tag)
{
    const QString t = TagText::lowered(TagText::trimmed(tag));
    if (!TagText::containsLetter(t))
        return false;
    const bool cyrillic = TagText::containsCyrillic(t);
    const bool latin = TagText::containsLatin(t);
    if (cyrillic && !latin)
        return StopWords::contains(t, QStringLiteral("ru"));
    // "the" is junk but "go" is not, being under three graphemes; the Cyrillic branch has no such
    // minimum, so "и" is junk.
    if (latin && !cyrillic && TagText::hasAtLeastGraphemes(t, 3))
        return inAnyLatinList(t);
    return false;
}

} // namespace kestrum
