/*
 * Looks a word up in a set of pronoun forms that is built on the first call and then kept. build()
 * joins every stem of a table row to every ending of that row and adds the personal forms. The
 * comparison is exact, so spellings with "ё" and with "е" are separate entries.
 */
#include "RussianPronouns.h"

#include <QSet>
#include <QStringList>

namespace kestrum {

namespace {

struct Paradigm {
    const char* stems;   // blank-separated
    const char* endings; // blank-separated; "-" is the empty ending
};

// The first row has no "-", so bare "друг" (friend) and "так" (so) stay out of the set. It also
// serves two spellings, "ие" for "как" and "ые" for "котор"; joined forms that are no words just
// sit in the set.
const Paradigm kParadigms[] = {
    // Pronominal adjectives with adjective endings.
    {"как так котор кажд люб друг ин сам некотор никак всяк",
     "ой ый ий ая ое ие ые ого ому им ым ом ую их ых ими ыми ей"},
    {"наш ваш", "- а е и его ей ему им ем у их ими"},
    {"мо тво сво", "й я ё е и его ей ему им ём ем ю их ими"},
    {"эт", "от а о и ого ой ому им ом у их ими"},
    {"т", "от а о е ого ой ому ем ом у ех еми"},
    {"вс", "ё е я его ей ему ем ём ю ех еми"},
    {"чь", "я е ё и его ей ему им ем ю их ими"},
};

// Personal and reflexive pronouns in their oblique forms.
const char* const kPersonal =
    "его её ее их ему ей им ими него неё нее нему ней ним ними нём нем них "
    "мной мною тобой тобою собой собою себя себе нами вами меня тебя";

QSet<QString> build()
{
    QSet<QString> words;
    for (const Paradigm& p : kParadigms) {
        const QStringList stems = QString::fromUtf8(p.stems).split(u' ', Qt::SkipEmptyParts);
        const QStringList endings = QString::fromUtf8(p.endings).split(u' ', Qt::SkipEmptyParts);
        for (const QString& stem : stems) {
            for (const QString& ending : endings)
                words.insert(ending == QLatin1String("-") ? stem : stem + ending);
        }
    }
    // The blank that ends the first literal of kPersonal keeps "них" and "мной" apart.
    for (const QString& w : QString::fromUtf8(kPersonal).split(u' ', Qt::SkipEmptyParts))
        words.insert(w);
    return words;
}

} // namespace

bool RussianPronouns::contains(const QString& word)
{
    static const QSet<QString> kWords = build();
    return kWords.contains(word);
}

} // namespace kestrum
