/*
 * Turns hand-written word lists for nine languages into folded lookup sets, one of stop words and
 * one of request words for each language. The first call to either public method splits, folds and
 * stores the whole table under a once flag; later calls only look up a language code. Both methods
 * share that one lookup, and a language without a row gets empty sets instead of an error. Results
 * are references into static storage that does not change once it is filled.
 */
#include "FunctionWords.h"

#include "LexicalText.h"

#include <QHash>
#include <mutex>

namespace kestrum::lexical {

namespace {

// One language's row as typed. Listing a word twice, or in two spellings that fold to the same
// form, adds nothing, because the rows end up in sets.
struct Lists {
    // Matched exactly and with case: "de" is found, "DE" or "de_AT" is not. Two rows with the same
    // key would not merge; the later one would replace the earlier.
    const char* language;
    // Adjacent literals join with nothing between them, so each piece but the last must end in a
    // space: without it, "under " and "with" would become the single word "underwith" and both
    // would be lost.
    const char* stop;
    // Phrases are broken up, so "por favor" gives the separate entries "por" and "favor" and is
    // not matched as a unit.
    const char* request;
};

// Folded on load, so accents may be written here as usual.
const Lists kLists[] = {
    {"en",
     "a an the and or but if then else than so as of at by for from in into on onto to up down out off over under "
     "with without about above below between through during before after again further once here there when where "
     "why how what which who whom whose this that these those am is are was were be been being have has had having "
     "do does did doing will would shall should can could may might must i me my mine myself we us our ours you "
     "your yours yourself he him his she her hers it its itself they them their theirs what's not no nor only own "
     "same such too very just also any all both each few more most other some every can't don't isn't it's i'm "
     "let lets via per etc e.g ie",
     "please write create generate make give provide produce help explain describe tell show list suggest need "
     "want would like could short long detailed brief simple good best new using use used step steps way ways "
     "idea ideas tip tips example examples text something thing things one two three some kind type lot get "
     "prompt answer question"},
    {"ru",
     "и в во не что он на я с со как а то все она так его но да ты к у же вы за бы по только ее её мне было вот от "
     "меня еще ещё нет о об из ему теперь когда даже ну вдруг ли если уже или ни быть был него до вас нибудь опять "
     "уж вам ведь там потом себя ничего ей может они тут где есть надо ней для мы тебя их чем была сам чтоб без "
     "будто чего раз тоже себе под будет ж тогда кто этот того потому этого какой совсем ним здесь этом один почти "
     "мой тем чтобы нее сейчас были куда зачем всех никогда можно при наконец два об другой хоть после над больше "
     "тот через эти нас про всего них какая много разве три эту моя впрочем хорошо свою этой перед иногда лучше "
     "чуть том нельзя такой им более всегда конечно всю между это эта эти свой своего своей который которая "
     "которые которых также",
     "пожалуйста напиши напишите написать создай создайте создать сделай сделайте сделать дай дайте придумай "
     "придумайте предложи предложите объясни объясните опиши опишите расскажи расскажите составь составьте "
     "помоги помогите нужно нужен нужна хочу короткий краткий подробный простой новый пример примеры идея идеи "
     "совет советы способ способы шаг шаги текст"},
    {"de",
     "der die das den dem des ein eine einer eines einem einen und oder aber wenn dann als wie so zu zum zur im "
     "in an am auf aus bei mit nach von vor für fur über uber unter durch gegen ohne um bis seit ist sind war "
     "waren sein bin bist hat haben hatte hatten wird werden wurde wurden kann können konnen soll sollen muss "
     "müssen mussen darf will wollen ich du er sie es wir ihr mich dich sich uns euch mein dein sein unser euer "
     "nicht kein keine auch nur noch schon sehr mehr viel was wer wo warum welche welcher welches dies diese "
     "dieser dieses jener alle jede jeder jedes man da dass daß hier dort ob denn doch ja nein",
     "bitte schreibe schreib schreiben erstelle erstellen erzeuge gib geben mache mach machen erkläre erklare "
     "erklären beschreibe beschreiben liste nenne schlage vorschlagen hilf helfen brauche brauchen möchte mochte "
     "kurz kurze kurzen ausführlich ausfuhrlich einfach einfache neue neuen beispiel beispiele idee ideen tipp "
     "tipps schritt schritte text"},
    {"fr",
     "le la les l un une des du de d et ou mais si donc or ni car que qu qui quoi dont où ou ce cet cette ces "
     "mon ma mes ton ta tes son sa ses notre nos votre vos leur leurs je tu il elle on nous vous ils elles me te "
     "se moi toi lui eux y en à a au aux dans par pour sur sous avec sans chez entre vers est sont été etre être "
     "ai as avons avez ont avait fait faire ne pas plus moins très tres tout tous toute toutes aussi comme "
     "quand comment pourquoi peu bien",
     "s'il plait merci écris écrire ecris rédige redige crée cree créer creer génère genere donne donner fais "
     "explique expliquer décris decris liste propose proposer aide aider besoin veux voudrais court courte "
     "bref brève détaillé detaille simple nouveau nouvelle exemple exemples idée idee idées idees conseil "
     "conseils étape etape étapes etapes texte"},
    {"es",
     "el la los las lo un una unos unas y o u pero si sino que quien quién cual cuál donde dónde cuando cuándo "
     "como cómo de del a al en por para con sin sobre entre hacia desde hasta es son fue era ser estar está "
     "están esta este esto estos estas ese esa esos esas mi mis tu tus su sus nuestro nuestra yo tú él ella "
     "nosotros vosotros ellos ellas me te se nos le les no ni muy más mas menos también tambien ya todo todos "
     "toda todas hay ha han he",
     "por favor escribe escribir redacta crea crear genera dame dar haz hacer explica explicar describe "
     "describir lista enumera sugiere sugerir propón ayuda ayudar necesito quiero quisiera corto corta breve "
     "detallado detallada simple nuevo nueva ejemplo ejemplos idea ideas consejo consejos paso pasos texto"},
    {"it",
     "il lo la i gli le un uno una e ed o ma se che chi cui non di da in con su per tra fra a al allo alla ai "
     "agli alle del dello della dei degli delle dal dalla nel nella nei sul sulla è e sono era essere stato "
     "ho hai ha abbiamo avete hanno io tu lui lei noi voi loro mi ti si ci vi mio mia tuo tua suo sua nostro "
     "questo questa questi queste quello quella come dove quando perché perche più piu meno molto anche già "
     "gia tutto tutti tutta tutte",
     "per favore scrivi scrivere crea creare genera dammi dare fai fare spiega spiegare descrivi descrivere "
     "elenca suggerisci proponi aiuta aiutami aiutare bisogno voglio vorrei breve corto dettagliato dettagliata "
     "semplice nuovo nuova esempio esempi idea idee consiglio consigli passo passi testo"},
    {"pt",
     "o a os as um uma uns umas e ou mas se que quem qual onde quando como de do da dos das em no na nos nas por "
     "para com sem sobre entre é são foi era ser estar está este esta isto esse essa meu minha seu sua eu tu ele "
     "ela nós eles elas me te se lhe não nao muito mais menos também tambem já ja todo todos toda todas",
     "por favor escreva escrever crie criar gere dê dar faça fazer explique explicar descreva liste sugira "
     "ajude ajudar preciso quero curto breve detalhado simples novo nova exemplo exemplos ideia ideias dica "
     "dicas passo passos texto"},
    {"uk",
     "і й та в у на з із зі до від по за про для без над під при між через що як але або чи не ні так це цей "
     "ця ці той та ті я ти він вона воно ми ви вони мене мені тебе його її їх нас вас себе свій своя є був була "
     "було були буде бути вже ще також тільки лише дуже більш більше де коли чому який яка які",
     "будь ласка напиши напишіть створи створіть зроби зробіть дай дайте поясни поясніть опиши опишіть "
     "розкажи склади допоможи потрібно хочу короткий простий детальний новий приклад приклади ідея ідеї "
     "порада поради крок кроки текст"},
    {"ar",
     "في من إلى الى على عن مع هذا هذه ذلك تلك التي الذي الذين و أو او ثم لكن لا لم لن ما ماذا هل كيف متى أين "
     "اين كل بعض هو هي هم أنا انا نحن أنت انت كان كانت يكون قد إن ان أن",
     "من فضلك اكتب أنشئ انشئ اعط أعط اشرح صف اقترح ساعد أريد اريد قصير مفصل بسيط جديد مثال أمثلة فكرة أفكار "
     "نصيحة نصائح خطوة خطوات نص"},
};

// The two sets of one language after splitting and folding. They share no word.
struct Folded {
    QSet<QString> stop, request;
};

// The returned reference stays valid until static objects are destroyed, since nothing is inserted
// after the fill. Adding entries later could move the stored values and leave callers with
// dangling references.
const Folded& listsFor(const QString& language)
{
    static std::once_flag once;
    static QHash<QString, Folded> all;
    // Threads that arrive during the fill wait here until it is done, then read the table without
    // a lock. If the fill threw, the flag would stay unset and the next call would run it again.
    std::call_once(once, [] {
        for (const auto& l : kLists) {
            Folded f;
            // The lists go through the same splitter as the embedder's texts, so forms such as
            // "don't" come out in the same shape on both sides.
            for (const QString& w : LexicalText::words(QString::fromUtf8(l.stop)))
                f.stop.insert(LexicalText::fold(w));
            for (const QString& w : LexicalText::words(QString::fromUtf8(l.request)))
                f.request.insert(LexicalText::fold(w));
            // A word has one role, and being a stop word wins. In Spanish "por" stands in both
            // lists: after this line `request` keeps "favor" and loses "por". Both loops must have
            // run before this.
            f.request.subtract(f.stop);
            all.insert(QString::fromLatin1(l.language), f);
        }
    });
    // Static because it is returned by reference; a plain local would be gone when the caller
    // reads it.
    static const Folded empty;
    // `constFind` neither inserts an unknown language nor detaches the shared data, so concurrent
    // readers do not modify the table.
    const auto it = all.constFind(language);
    return it == all.constEnd() ? empty : *it;
}

} // namespace

// The set holds folded forms, so a word is expected to be folded before it is looked up.
const QSet<QString>& FunctionWords::stopWords(const QString& language)
{
    return listsFor(language).stop;
}

// Stop words are not in this set: a caller that wants to drop both kinds has to test both sets, as
// GlossWords does.
const QSet<QString>& FunctionWords::requestWords(const QString& language)
{
    return listsFor(language).request;
}

} // namespace kestrum::lexical
