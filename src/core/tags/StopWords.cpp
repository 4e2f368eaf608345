/*
 * Turns one long string literal per language into a hash of word sets, which answers whether a
 * word is on a given language's list. The raw text sits in kLists, buildTable() splits it, table()
 * keeps the result in a function-local static, and contains() is a plain lookup in it. The first
 * call of either public function pays for the parsing; later calls find the finished table. Since
 * matching is exact, callers must pass words already lower-cased.
 */
#include "StopWords.h"

#include <QStringList>

namespace kestrum {

namespace {

// One row of raw text per language. Both members point at string literals, which live as long as
// the program, so the rows own nothing and need no cleanup. A new language needs only another row
// to appear in the table, but code that walks its own list of codes, such as kLatinLanguages in
// TagFilters.cpp, has to be extended separately.
struct StopWordList {
    // The key under which the list is looked up, compared exactly: "EN" or "en-US" would find no
    // list. Two rows with the same code would end up in one set.
    const char* language;
    // UTF-8 text made of adjacent literals, which C++ joins without adding anything between them.
    // So each source line except a list's last has to end in a comma and a blank; with the blank
    // missing, the words on either side of the break would become one entry, such as
    // "между,кроме", and neither would match. Spelling variants need entries of their own, which
    // is why both "ещё" and "еще" are listed.
    const char* words; // ", "-separated, lower-case; entries may hold blanks ("va bene")
};

// Articles, prepositions, pronouns, common verbs, numerals and fillers that
// never make a useful tag.
const StopWordList kLists[] = {
    {"ru",
     "без, в, во, для, до, из, к, ко, на, над, о, об, от, по, под, при, про, с, со, у, через, между, "
     "кроме, кром, вместо, вроде, ради, возле, около, мимо, вокруг, среди, против, и, или, а, но, да, "
     "же, что, чтобы, чтоб, как, когда, если, хотя, хоть, потому, поэтому, так, то, либо, ни, чем, "
     "будто, словно, пока, лишь, едва, раз, зато, также, тоже, причем, тогда, затем, оттого, не, ли, "
     "бы, б, уж, ведь, вот, вон, только, почти, даже, уже, ещё, еще, разве, неужели, именно, пусть, "
     "пускай, я, ты, он, она, оно, мы, вы, они, меня, тебя, него, неё, нее, них, нас, вас, мне, тебе, "
     "ему, ей, нам, вам, им, мой, твой, свой, наш, ваш, моя, твоя, своя, наша, ваша, моё, мое, твоё, "
     "твое, своё, свое, наше, ваше, мои, твои, свои, наши, ваши, этот, эта, это, эти, тот, та, те, "
     "такой, такая, такое, такие, какой, какая, какое, какие, чей, чья, чьё, чье, чьи, который, "
     "которая, которое, которые, кто, сам, сама, само, сами, самый, самая, самое, самые, весь, вся, "
     "всё, все, каждый, каждая, каждое, каждые, любой, любая, любое, любые, иной, иная, иное, иные, "
     "другой, другая, другое, другие, оба, обе, несколько, никто, ничто, никого, ничего, некого, "
     "нечего, некто, нечто, кто-то, что-то, кто-нибудь, что-нибудь, очень, всегда, иногда, никогда, "
     "сейчас, здесь, там, тут, теперь, потом, далее, например, вообще, конечно, наверное, наверно, "
     "возможно, наконец, сегодня, завтра, вчера, опять, снова, совсем, совершенно, довольно, "
     "достаточно, слишком, вероятно, очевидно, видимо, кажется, пожалуй, значит, следовательно, "
     "впрочем, правда, действительно, один, одна, одно, одни, два, две, три, четыре, пять, шесть, "
     "семь, восемь, девять, десять, сто, тысяча, миллион, первый, первая, первое, первые, второй, "
     "вторая, второе, вторые, третий, третья, третье, третьи, четвертый, четвертая, пятый, шестой, "
     "седьмой, восьмой, девятый, десятый, быть, есть, был, была, было, были, буду, будешь, будет, "
     "будем, будете, будут, стать, стал, стала, стало, стали, станет, делать, сделать, сделал, "
     "сказать, сказал, говорить, говорит, иметь, имел, имела, имели, можно, нужно, надо, нельзя, "
     "необходимо, должен, должна, должно, должны, хотеть, хочу, хочешь, хочет, хотим, хотите, хотят, "
     "мочь, могу, можешь, может, можем, можете, могут, помощь, помощи, использовать, используется, "
     "нужный, нужная, нужное, нужные, важный, важная, важное, важные, основной, основная, основное, "
     "основные, разный, разная, разное, разные, новый, новая, новое, новые, большой, большая, большое, "
     "большие, маленький, маленькая, маленькое, маленькие, хороший, хорошая, хорошее, хорошие, плохой, "
     "плохая, плохое, плохие, интересный, интересная, интересное, интересные, осторожный, осторожная, "
     "осторожное, осторожные, красивый, красивая, красивое, красивые, эффективный, эффективная, "
     "эффективное, эффективные, удобный, удобная, удобное, удобные, полезный, полезная, полезное, "
     "полезные, понятный, понятная, понятное, понятные, сложный, сложная, сложное, сложные, главный, "
     "главная, главное, главные, лучший, лучшая, лучшее, лучшие, просто, легко, сложно, трудно, "
     "быстро, медленно, много, мало, больше, меньше, лучше, хуже, нет"
    },
    {"en",
     "the, a, an, and, or, but, if, then, else, when, while, until, unless, because, although, though, "
     "even, in, on, at, to, for, of, with, by, from, as, into, onto, upon, about, above, across, "
     "after, against, along, among, around, before, behind, below, beneath, beside, between, beyond, "
     "during, except, near, off, out, over, past, since, through, under, up, via, within, without, is, "
     "am, are, was, were, be, been, being, have, has, had, having, do, does, did, doing, will, would, "
     "shall, should, can, could, may, might, must, ought, need, i, me, my, mine, myself, you, your, "
     "yours, yourself, he, him, his, himself, she, her, hers, herself, it, its, itself, we, us, our, "
     "ours, ourselves, they, them, their, theirs, themselves, this, that, these, those, who, whom, "
     "whose, which, what, where, why, how, all, any, both, each, few, more, most, other, some, such, "
     "no, nor, not, only, own, same, so, than, too, very, just, also, here, there, now, again, always, "
     "never, often, sometimes, usually, already, still, yet, once, twice, first, second, third, one, "
     "two, three, four, five, six, seven, eight, nine, ten, hundred, thousand, million, yes, okay, "
     "please, hello, hi, thanks, thank, well, really, actually, probably, maybe, perhaps, sure, "
     "something, anything, everything, nothing, someone, anyone, everyone, everybody, nobody, "
     "everywhere, somewhere, anywhere, nowhere, get, got, make, made, take, took, come, came, go, "
     "went, see, saw, know, knew, think, thought, say, said, tell, told, use, used, want, wanted, "
     "needed, like, liked, look, looked, work, worked, help, helped, try, tried"
    },
    {"de",
     "der, die, das, den, dem, des, ein, eine, einen, einem, eines, einer, und, oder, aber, wenn, als, "
     "dass, da, denn, doch, ob, weil, wie, wo, was, wer, wem, wen, wessen, welche, welcher, welches, "
     "ich, du, er, sie, es, wir, ihr, mich, dich, sich, uns, euch, mir, dir, ihm, ihnen, mein, meine, "
     "meinen, meinem, meines, dein, deine, sein, seine, ihre, unser, unsere, euer, eure, kein, keine, "
     "keinen, keinem, keines, nicht, nichts, nie, niemals, immer, oft, manchmal, jetzt, hier, dort, "
     "dann, danach, vorher, nachher, schon, noch, nur, sehr, zu, zur, zum, von, vom, bei, beim, mit, "
     "ohne, für, gegen, über, unter, an, am, auf, aus, in, im, nach, neben, um, zwischen, durch, bis, "
     "seit, trotz, wegen, statt, außer, ab, alle, alles, aller, allein, beide, etwas, jemand, niemand, "
     "man, dieser, diese, dieses, deren, dessen, können, kann, kannst, konnte, müssen, muss, müsste, "
     "wollen, will, willst, sollen, soll, dürfen, darf, mögen, mag, möchte, haben, werden, ist, sind, "
     "war, waren, bin, bist, wird, wurde, hat, habe, hast, hatte, würde, würden, macht, machen, "
     "gemacht, geht, gehen, gibt, geben, sagen, sagte, gesagt, denken, glauben, wissen, bitte, danke, "
     "also, eigentlich, vielleicht, wirklich, natürlich, ja, nein, ganz, gar, mehr, weniger, viel, "
     "wenig, erste, erster, erstes, zweite, zweiter, dritter, eins, zwei, drei, vier, fünf, sechs, "
     "sieben, acht, neun, zehn, hundert, tausend"
    },
    {"fr",
     "le, la, les, un, une, des, du, de, et, ou, mais, donc, or, ni, car, si, que, qui, quoi, dont, "
     "où, quand, comment, pourquoi, ce, cet, cette, ces, mon, ma, mes, ton, ta, tes, son, sa, ses, "
     "notre, nos, votre, vos, leur, leurs, je, tu, il, elle, on, nous, vous, ils, elles, me, te, se, "
     "moi, toi, lui, eux, en, y, ne, pas, plus, moins, très, trop, bien, mal, aussi, alors, ensuite, "
     "enfin, déjà, encore, jamais, toujours, souvent, parfois, ici, là, maintenant, après, avant, "
     "pendant, depuis, chez, avec, sans, sous, sur, dans, entre, parmi, vers, contre, pour, par, à, "
     "au, aux, être, avoir, faire, aller, pouvoir, vouloir, devoir, savoir, dire, voir, venir, suis, "
     "est, sont, était, étaient, été, avait, avaient, a, ont, aura, aurait, sera, serait, soit, "
     "soient, fait, fais, faites, faut, c, ceci, cela, ça, celui, celle, ceux, celles, quel, quelle, "
     "quels, quelles, quelque, quelques, chaque, tous, toutes, tout, toute, personne, rien, aucun, "
     "aucune, autre, autres, même, mêmes, premier, première, deuxième, troisième, deux, trois, quatre, "
     "cinq, six, sept, huit, neuf, dix, cent, mille, oui, non, beaucoup, peu, ainsi, voilà, voici, "
     "merci, bonjour, salut, quelqu, quelqu'un"
    },
    {"es",
     "el, la, los, las, un, una, unos, unas, de, del, al, a, en, y, e, o, u, ni, pero, sino, que, "
     "quien, quienes, cual, cuales, como, cuando, donde, porque, si, aunque, mientras, hasta, desde, "
     "entre, hacia, contra, según, sin, con, para, por, sobre, bajo, ante, tras, yo, tú, usted, él, "
     "ella, nosotros, nosotras, vosotros, vosotras, ellos, ellas, me, te, se, nos, os, lo, le, les, "
     "mi, tu, su, nuestro, nuestra, vuestro, vuestra, mis, tus, sus, nuestros, nuestras, vuestros, "
     "vuestras, este, esta, estos, estas, ese, esa, esos, esas, aquel, aquella, aquellos, aquellas, "
     "esto, eso, aquello, mío, mía, tuyo, tuya, suyo, suya, ser, estar, haber, tener, hacer, poder, "
     "querer, deber, saber, decir, ver, ir, venir, es, son, era, eran, fue, fueron, sido, está, están, "
     "estaba, estaban, ha, han, había, habían, habrá, habría, será, serán, sería, serían, hay, no, sí, "
     "también, tampoco, muy, mucho, mucha, muchos, muchas, poco, poca, pocos, pocas, más, menos, bien, "
     "mal, siempre, nunca, jamás, ahora, aquí, allí, luego, después, antes, durante, pronto, tarde, "
     "ya, todavía, aún, solo, sólo, mismo, misma, todos, todas, todo, toda, cada, otro, otra, otros, "
     "otras, alguien, nadie, nada, algo, ninguno, ninguna, primero, primera, segundo, segunda, "
     "tercero, tercera, uno, dos, tres, cuatro, cinco, seis, siete, ocho, nueve, diez, cien, mil, "
     "gracias, hola, bueno, buena, claro, vale, pues"
    },
    {"it",
     "il, lo, la, i, gli, le, un, uno, una, del, dello, della, dei, degli, delle, al, allo, alla, ai, "
     "agli, alle, di, a, da, in, con, su, per, tra, fra, e, ed, o, od, ma, però, anche, se, che, chi, "
     "cui, dove, quando, come, perché, mentre, fino, dopo, prima, durante, senza, non, né, più, meno, "
     "molto, molta, molti, molte, poco, poca, pochi, poche, troppo, bene, male, sempre, mai, spesso, "
     "ora, adesso, qui, lì, poi, ancora, già, solo, soltanto, io, tu, lui, lei, noi, voi, loro, mi, "
     "ti, si, ci, vi, li, mio, mia, miei, mie, tuo, tua, tuoi, tue, suo, sua, suoi, sue, nostro, "
     "nostra, nostri, nostre, vostro, vostra, vostri, vostre, questo, questa, questi, queste, quello, "
     "quella, quelli, quelle, ciò, stesso, stessa, stessi, stesse, essere, avere, fare, potere, "
     "volere, dovere, sapere, dire, vedere, andare, venire, è, sono, era, erano, stato, stata, stati, "
     "state, ha, hanno, aveva, avevano, sarà, sarebbe, sia, siano, ho, hai, abbiamo, avete, no, sì, "
     "neanche, nemmeno, tutti, tutte, tutto, tutta, ogni, altro, altra, altri, altre, qualcuno, "
     "nessuno, niente, nulla, qualcosa, primo, secondo, seconda, terzo, terza, due, tre, quattro, "
     "cinque, sei, sette, otto, nove, dieci, cento, mille, grazie, ciao, va bene, allora, dunque, "
     "quindi, infatti"
    },
};

// Parses kLists into the lookup table, row by row. It walks the whole text and allocates a string
// for each word, so it belongs behind the static in table() and not in a per-word query.
QHash<QString, QSet<QString>> buildTable()
{
    QHash<QString, QSet<QString>> table;
    for (const StopWordList& list : kLists) {
        // operator[] creates an empty set on the first sight of a code and returns the existing
        // one otherwise. The reference points into the hash, and a later insertion into `table`
        // may move its contents, so it is taken afresh for each row and nothing else is added to
        // `table` while the inner loop fills it.
        QSet<QString>& set = table[QString::fromLatin1(list.language)];
        // The separator is the comma together with its blank, so "va bene" stays one entry: a
        // lookup of "va bene" in "it" succeeds, while "va" alone does not. Hyphens and apostrophes
        // are left in place too, as in "кто-то" and "quelqu'un". The words hold letters outside
        // ASCII and must be decoded as UTF-8; fromLatin1, which is enough for the codes, would
        // garble them. Skipping empty parts keeps an empty string out of the sets should a list
        // end in a separator.
        const QStringList words = QString::fromUtf8(list.words).split(QStringLiteral(", "), Qt::SkipEmptyParts);
        // A word repeated within a list does no harm, as the set keeps one copy. Words are stored
        // as written, without lower-casing here, so a capital typed into a list would make that
        // entry unreachable for lower-cased input.
        for (const QString& w : words)
            set.insert(w);
    }
    return table;
}

} // namespace

const QHash<QString, QSet<QString>>& StopWords::table()
{
    // Initialisation of a local static is guarded by the language: if several threads arrive first
    // together, one builds and the others wait until it is complete. Building on demand also
    // avoids depending on the order in which statics of different source files are constructed.
    static const QHash<QString, QSet<QString>> kTable = buildTable();
    return kTable;
}

// Two hash lookups, first the language, then the word. "die" is found under "de" but not under
// "en", "come" under both "en" and "it", and "The" nowhere, because of its capital. Letters
// compare by code unit, so an accent typed as a separate combining character does not equal the
// single precomposed letter. An empty word yields false, since no set holds one.
bool StopWords::contains(const QString& word, const QString& language)
{
    const auto& t = table();
    const auto it = t.constFind(language);
    // The end check comes first because an unknown or empty language code leaves nothing to
    // dereference; such a call answers false and does not fall back to another list.
    return it != t.constEnd() && it->contains(word);
}

} // namespace kestrum
