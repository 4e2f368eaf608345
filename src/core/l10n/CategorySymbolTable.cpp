/*
 * Holds the fixed tables that turn a category name into a symbol name. CategoryIconManager first
 * scans the keyword rows from top to bottom, and only when none gives a drawable symbol does it
 * look up the inferred category in the domain map. If that gives nothing either, it takes the
 * fallback symbol. The picker list stands apart from this path and only offers choices to the
 * user. Each table is built on first use, shared by reference and constant from then on, so the
 * main thread and workers can read it together.
 */
#include "CategorySymbolTable.h"

namespace kestrum {

using namespace Qt::StringLiterals;

// Row order is part of the result, because the first row with a matching keyword and a drawable
// symbol wins. "blog post" contains "blog" from row 6 and "post" from row 7, and so gets
// "doc.text.fill". "data science" stops at "data" in row 26 and never reaches "science" in row 31.
// "apprendimento" contains "app" from row 28 but is caught by its own entry in row 13; moving row
// 28 above row 13 would turn its graduation cap into a phone. Before moving or inserting a row,
// check which names it would take from the rows below.
const QList<CategorySymbolTable::KeywordRow>& CategorySymbolTable::keywordSymbols()
{
    // Languages are mixed on purpose: a category may be named in any of the six.
    // Some keywords appear twice (in several languages); order decides.
    static const QList<KeywordRow> rows{
        {u"film.fill"_s, { // 1
            u"video"_s, u"film"_s, u"movie"_s, u"cinema"_s, u"youtube"_s, u"видео"_s, u"фильм"_s,
            u"кино"_s, u"ютуб"_s, u"клип"_s, u"kino"_s, u"vidéo"_s, u"cinéma"_s, u"vídeo"_s, u"película"_s,
            u"cine"_s, u"pellicola"_s}},
        {u"chevron.left.forwardslash.chevron.right"_s, { // 2
            u"code"_s, u"coding"_s, u"program"_s, u"developer"_s, u"swift"_s, u"script"_s, u"api"_s,
            u"код"_s, u"программ"_s, u"разработ"_s, u"скрипт"_s, u"programmierung"_s, u"entwickler"_s,
            u"programmation"_s, u"développeur"_s, u"código"_s, u"programación"_s, u"desarrollador"_s,
            u"codice"_s, u"programmazione"_s, u"sviluppatore"_s}},
        {u"paintpalette.fill"_s, { // 3
            u"design"_s, u"ui"_s, u"ux"_s, u"designer"_s, u"дизайн"_s, u"макет"_s, u"верстк"_s,
            u"вёрстк"_s, u"schnittstelle"_s, u"typografie"_s, u"maquette"_s, u"typographie"_s,
            u"maquetación"_s, u"tipografía"_s, u"interfaccia"_s, u"tipografia"_s}},
        {u"photo.fill"_s, { // 4
            u"photo"_s, u"image"_s, u"picture"_s, u"screenshot"_s, u"фото"_s, u"изображ"_s, u"скриншот"_s,
            u"картинк"_s, u"bild"_s, u"kamera"_s, u"caméra"_s, u"foto"_s, u"imagen"_s, u"cámara"_s,
            u"immagine"_s, u"fotocamera"_s}},
        {u"music.note"_s, { // 5
            u"music"_s, u"song"_s, u"audio"_s, u"podcast"_s, u"музык"_s, u"песн"_s, u"аудио"_s,
            u"подкаст"_s, u"трек"_s, u"musik"_s, u"lied"_s, u"chanson"_s, u"música"_s, u"canción"_s,
            u"musica"_s, u"canzone"_s}},
        {u"doc.text.fill"_s, { // 6
            u"text"_s, u"writing"_s, u"copy"_s, u"article"_s, u"blog"_s, u"текст"_s, u"стать"_s,
            u"копирайт"_s, u"блог"_s, u"пост"_s, u"artikel"_s, u"schreiben"_s, u"rédaction"_s,
            u"artículo"_s, u"redacción"_s, u"articolo"_s, u"scrittura"_s}},
        {u"envelope.fill"_s, { // 7
            u"email"_s, u"mail"_s, u"письм"_s, u"почт"_s, u"рассылк"_s, u"e-mail"_s, u"post"_s,
            u"courrier"_s, u"correo"_s, u"posta"_s}},
        {u"bubble.left.and.bubble.right.fill"_s, { // 8
            u"social"_s, u"instagram"_s, u"telegram"_s, u"twitter"_s, u"facebook"_s, u"tiktok"_s,
            u"соцсет"_s, u"чат"_s, u"сообщ"_s, u"soziale"_s, u"medien"_s, u"réseaux"_s, u"chat"_s,
            u"redes"_s, u"social"_s}},
        {u"megaphone.fill"_s, { // 9
            u"marketing"_s, u"ads"_s, u"advertis"_s, u"реклам"_s, u"маркетинг"_s, u"продвиж"_s,
            u"werbung"_s, u"publicité"_s, u"publicidad"_s, u"pubblicità"_s}},
        {u"briefcase.fill"_s, { // 10
            u"business"_s, u"work"_s, u"job"_s, u"career"_s, u"работа"_s, u"бизнес"_s, u"карьер"_s,
            u"професс"_s, u"офис"_s, u"arbeit"_s, u"karriere"_s, u"affaires"_s, u"carrière"_s,
            u"trabajo"_s, u"negocios"_s, u"carrera"_s, u"lavoro"_s, u"carriera"_s}},
        {u"dollarsign.circle.fill"_s, { // 11
            u"finance"_s, u"money"_s, u"bank"_s, u"financial"_s, u"финанс"_s, u"деньг"_s, u"банк"_s,
            u"бюджет"_s, u"зарплат"_s, u"finanzen"_s, u"geld"_s, u"argent"_s, u"banque"_s, u"finanzas"_s,
            u"dinero"_s, u"banco"_s, u"finanza"_s, u"soldi"_s, u"banca"_s}},
        {u"bitcoinsign.circle.fill"_s, { // 12
            u"crypto"_s, u"bitcoin"_s, u"крипт"_s, u"биткоин"_s}},
        {u"graduationcap.fill"_s, { // 13
            u"education"_s, u"study"_s, u"learning"_s, u"course"_s, u"school"_s, u"university"_s,
            u"обуч"_s, u"учёб"_s, u"учеб"_s, u"курс"_s, u"школ"_s, u"образован"_s, u"университет"_s,
            u"bildung"_s, u"lernen"_s, u"unterricht"_s, u"éducation"_s, u"apprentissage"_s, u"cours"_s,
            u"educación"_s, u"aprendizaje"_s, u"istruzione"_s, u"apprendimento"_s}},
        {u"heart.fill"_s, { // 14
            u"health"_s, u"fitness"_s, u"wellness"_s, u"здоров"_s, u"фитнес"_s, u"медиц"_s,
            u"gesundheit"_s, u"santé"_s, u"salud"_s, u"salute"_s}},
        {u"figure.run"_s, { // 15
            u"sport"_s, u"gym"_s, u"workout"_s, u"training"_s, u"спорт"_s, u"тренир"_s, u"йог"_s,
            u"entraînement"_s, u"entrenamiento"_s, u"allenamento"_s}},
        {u"airplane"_s, { // 16
            u"travel"_s, u"trip"_s, u"vacation"_s, u"journey"_s, u"путешеств"_s, u"отпуск"_s, u"поездк"_s,
            u"reise"_s, u"urlaub"_s, u"voyage"_s, u"vacances"_s, u"viaje"_s, u"vacaciones"_s, u"viaggio"_s,
            u"vacanza"_s}},
        {u"fork.knife"_s, { // 17
            u"food"_s, u"cooking"_s, u"recipe"_s, u"kitchen"_s, u"еда"_s, u"кухн"_s, u"рецепт"_s,
            u"готов"_s, u"блюд"_s, u"essen"_s, u"rezept"_s, u"kochen"_s, u"cuisine"_s, u"recette"_s,
            u"comida"_s, u"receta"_s, u"cocina"_s, u"cibo"_s, u"ricetta"_s, u"cucina"_s}},
        {u"gamecontroller.fill"_s, { // 18
            u"game"_s, u"gaming"_s, u"games"_s, u"игр"_s, u"гейм"_s, u"spiel"_s, u"jeu"_s, u"jeux"_s,
            u"juego"_s, u"juegos"_s, u"gioco"_s, u"giochi"_s}},
        {u"sparkles"_s, { // 19
            u"ai"_s, u"gpt"_s, u"chatgpt"_s, u"neural"_s, u"intelligence"_s, u"нейросет"_s,
            u"искусственн"_s, u"нейрон"_s, u"чатгпт"_s, u"ki"_s, u"künstliche"_s, u"ia"_s, u"neuronal"_s,
            u"inteligencia"_s, u"intelligenza"_s, u"neurale"_s}},
        {u"curlybraces"_s, { // 20
            u"prompt"_s, u"промт"_s, u"промпт"_s, u"prompt"_s, u"prompt"_s, u"prompt"_s, u"prompt"_s}},
        {u"magnifyingglass"_s, { // 21
            u"seo"_s, u"search"_s, u"optimization"_s, u"поиск"_s, u"оптимиза"_s, u"сео"_s, u"продвижен"_s,
            u"suche"_s, u"recherche"_s, u"búsqueda"_s, u"ricerca"_s}},
        {u"scroll.fill"_s, { // 22
            u"legal"_s, u"law"_s, u"contract"_s, u"юрист"_s, u"прав"_s, u"закон"_s, u"договор"_s,
            u"recht"_s, u"droit"_s, u"derecho"_s, u"diritto"_s}},
        {u"person.fill"_s, { // 23
            u"personal"_s, u"life"_s, u"self"_s, u"личн"_s, u"жизн"_s, u"leben"_s, u"vie"_s, u"vida"_s,
            u"vita"_s}},
        {u"square.grid.2x2.fill"_s, { // 24
            u"general"_s, u"other"_s, u"misc"_s, u"mixed"_s, u"разн"_s, u"проч"_s, u"общее"_s,
            u"смешанн"_s, u"andere"_s, u"autres"_s, u"otros"_s, u"altro"_s}},
        {u"checkmark.seal.fill"_s, { // 25
            u"test"_s, u"testing"_s, u"qa"_s, u"тест"_s}},
        {u"cylinder.split.1x2"_s, { // 26
            u"database"_s, u"data"_s, u"баз"_s, u"данн"_s, u"datenbank"_s, u"base"_s, u"datos"_s,
            u"dati"_s}},
        {u"globe"_s, { // 27
            u"web"_s, u"website"_s, u"site"_s, u"internet"_s, u"сайт"_s, u"веб"_s, u"интернет"_s,
            u"webseite"_s, u"site web"_s, u"sitio"_s, u"sito"_s}},
        {u"iphone"_s, { // 28
            u"mobile"_s, u"ios"_s, u"android"_s, u"app"_s, u"мобильн"_s, u"прилож"_s, u"móvil"_s,
            u"mobile"_s, u"móvil"_s, u"mobile"_s}},
        {u"lock.fill"_s, { // 29
            u"security"_s, u"password"_s, u"secure"_s, u"безопасн"_s, u"парол"_s, u"защит"_s,
            u"sicherheit"_s, u"passwort"_s, u"sécurité"_s, u"mot de passe"_s, u"seguridad"_s,
            u"contraseña"_s, u"sicurezza"_s, u"password"_s}},
        {u"paintbrush.fill"_s, { // 30
            u"art"_s, u"creative"_s, u"creativity"_s, u"творч"_s, u"худож"_s, u"рисован"_s, u"kunst"_s,
            u"kreativ"_s, u"créatif"_s, u"arte"_s, u"creativo"_s, u"arte"_s, u"creativo"_s}},
        {u"atom"_s, { // 31
            u"science"_s, u"research"_s, u"наук"_s, u"исслед"_s, u"wissenschaft"_s, u"forschung"_s,
            u"recherche"_s, u"ciencia"_s, u"investigación"_s, u"scienza"_s, u"ricerca"_s}},
        {u"cart.fill"_s, { // 32
            u"shopping"_s, u"store"_s, u"shop"_s, u"покуп"_s, u"магазин"_s, u"einkaufen"_s, u"geschäft"_s,
            u"achats"_s, u"magasin"_s, u"compras"_s, u"tienda"_s, u"acquisti"_s, u"negozio"_s}},
        {u"newspaper.fill"_s, { // 33
            u"news"_s, u"новост"_s, u"nachrichten"_s, u"actualités"_s, u"noticias"_s, u"notizie"_s}},
        {u"link"_s, { // 34
            u"integration"_s, u"интеграц"_s}},
        {u"arrow.triangle.branch"_s, { // 35
            u"git"_s, u"github"_s, u"version"_s, u"гит"_s, u"верси"_s}},
        {u"cloud.fill"_s, { // 36
            u"cloud"_s, u"облак"_s, u"wolke"_s, u"nuage"_s, u"nube"_s, u"nuvola"_s}},
        {u"house.fill"_s, { // 37
            u"home"_s, u"house"_s, u"дом"_s, u"семь"_s, u"family"_s, u"zuhause"_s, u"familie"_s,
            u"maison"_s, u"famille"_s, u"casa"_s, u"familia"_s, u"casa"_s, u"famiglia"_s}},
        {u"cloud.sun.fill"_s, { // 38
            u"weather"_s, u"погод"_s, u"wetter"_s, u"météo"_s, u"tiempo"_s, u"meteo"_s}},
        {u"book.fill"_s, { // 39
            u"book"_s, u"reading"_s, u"книг"_s, u"чтени"_s, u"buch"_s, u"lesen"_s, u"livre"_s,
            u"lecture"_s, u"libro"_s, u"lectura"_s, u"libro"_s, u"lettura"_s}},
        {u"lightbulb.fill"_s, { // 40
            u"idea"_s, u"идея"_s, u"идей"_s, u"idee"_s, u"idée"_s, u"idea"_s, u"idea"_s}},
        {u"quote.opening"_s, { // 41
            u"quote"_s, u"цитат"_s, u"zitat"_s, u"citation"_s, u"cita"_s, u"citazione"_s}},
        {u"gift.fill"_s, { // 42
            u"birthday"_s, u"gift"_s, u"present"_s, u"подар"_s, u"праздник"_s, u"geschenk"_s, u"cadeau"_s,
            u"regalo"_s, u"regalo"_s}},
        {u"heart.fill"_s, { // 43
            u"love"_s, u"dating"_s, u"relationship"_s, u"любов"_s, u"отнош"_s, u"свидан"_s, u"liebe"_s,
            u"beziehung"_s, u"amour"_s, u"relation"_s, u"amor"_s, u"relación"_s, u"amore"_s,
            u"relazione"_s}},
        {u"figure.child"_s, { // 44
            u"kids"_s, u"children"_s, u"child"_s, u"детск"_s, u"детей"_s, u"ребен"_s, u"ребён"_s,
            u"kinder"_s, u"kind"_s, u"enfants"_s, u"enfant"_s, u"niños"_s, u"niño"_s, u"bambini"_s,
            u"bambino"_s}},
        {u"pawprint.fill"_s, { // 45
            u"pets"_s, u"animals"_s, u"животн"_s, u"питомц"_s, u"tiere"_s, u"animaux"_s, u"animales"_s,
            u"animali"_s}},
        {u"leaf.fill"_s, { // 46
            u"nature"_s, u"environment"_s, u"природ"_s, u"эколог"_s, u"natur"_s, u"umwelt"_s,
            u"environnement"_s, u"naturaleza"_s, u"medio ambiente"_s, u"natura"_s, u"ambiente"_s}},
        {u"target"_s, { // 47
            u"goal"_s, u"target"_s, u"мечт"_s, u"цел"_s, u"ziel"_s, u"objectif"_s, u"objetivo"_s,
            u"obiettivo"_s}},
        {u"hand.thumbsup.fill"_s, { // 48
            u"thank"_s, u"gratitude"_s, u"спасиб"_s, u"благодар"_s, u"danke"_s, u"merci"_s, u"gracias"_s,
            u"grazie"_s}},
        {u"questionmark.circle.fill"_s, { // 49
            u"help"_s, u"support"_s, u"faq"_s, u"помощ"_s, u"поддерж"_s, u"вопрос"_s, u"hilfe"_s,
            u"aide"_s, u"ayuda"_s, u"aiuto"_s}},
        {u"exclamationmark.triangle.fill"_s, { // 50
            u"error"_s, u"bug"_s, u"ошибк"_s, u"баг"_s, u"проблем"_s, u"fehler"_s, u"erreur"_s, u"error"_s,
            u"errore"_s}},
        {u"rocket.fill"_s, { // 51
            u"startup"_s, u"стартап"_s}},
        {u"chart.bar.fill"_s, { // 52
            u"analytics"_s, u"stats"_s, u"statistic"_s, u"аналит"_s, u"статистик"_s, u"метрик"_s,
            u"analyse"_s, u"statistik"_s, u"statistiques"_s, u"estadísticas"_s, u"statistiche"_s}},
        {u"checklist"_s, { // 53
            u"plan"_s, u"planning"_s, u"checklist"_s, u"план"_s, u"список"_s, u"planung"_s, u"liste"_s,
            u"planification"_s, u"planificación"_s, u"pianificazione"_s}},
        {u"flame.fill"_s, { // 54
            u"motivat"_s, u"мотивац"_s, u"вдохнов"_s, u"motivation"_s, u"motivation"_s, u"motivación"_s,
            u"motivazione"_s}},
        {u"character.bubble.fill"_s, { // 55
            u"translat"_s, u"перевод"_s, u"übersetzung"_s, u"traduction"_s, u"traducción"_s,
            u"traduzione"_s}},
        {u"person.crop.circle.badge.questionmark"_s, { // 56
            u"interview"_s, u"собеседован"_s, u"vorstellungsgespräch"_s, u"entretien"_s, u"entrevista"_s,
            u"colloquio"_s}},
        {u"calendar"_s, { // 57
            u"meeting"_s, u"calendar"_s, u"schedule"_s, u"встреч"_s, u"календар"_s, u"расписан"_s,
            u"termin"_s, u"kalender"_s, u"réunion"_s, u"calendrier"_s, u"reunión"_s, u"calendario"_s,
            u"riunione"_s, u"calendario"_s}},
        {u"display"_s, { // 58
            u"presentation"_s, u"slides"_s, u"презентац"_s, u"präsentation"_s, u"présentation"_s,
            u"presentación"_s, u"presentazione"_s}},
        {u"phone.fill"_s, { // 59
            u"phone"_s, u"call"_s, u"звонок"_s, u"телефон"_s, u"telefon"_s, u"anruf"_s, u"téléphone"_s,
            u"appel"_s, u"teléfono"_s, u"llamada"_s, u"telefono"_s, u"chiamata"_s}},
        {u"person.3.fill"_s, { // 60
            u"team"_s, u"команд"_s, u"mannschaft"_s, u"équipe"_s, u"equipo"_s, u"squadra"_s}},
        {u"book.closed.fill"_s, { // 61
            u"story"_s, u"stories"_s, u"истори"_s, u"geschichte"_s, u"histoire"_s, u"historia"_s,
            u"storia"_s}},
        {u"text.quote"_s, { // 62
            u"poetry"_s, u"стих"_s, u"поэз"_s, u"poesie"_s, u"poésie"_s, u"poesía"_s, u"poesia"_s}},
        {u"face.smiling.fill"_s, { // 63
            u"joke"_s, u"humor"_s, u"humour"_s, u"funny"_s, u"шутк"_s, u"юмор"_s, u"смешн"_s, u"witz"_s,
            u"humour"_s, u"humor"_s, u"umorismo"_s}},
        {u"hand.wave.fill"_s, { // 64
            u"welcome"_s, u"onboarding"_s, u"goodbye"_s, u"farewell"_s, u"приветств"_s, u"прощан"_s,
            u"willkommen"_s, u"bienvenue"_s, u"bienvenida"_s, u"benvenuto"_s}},
    };
    // Keywords are compared without folding accents, which is why "météo" and "meteo", or "учёб"
    // and "учеб", are separate entries. They must be in lower case and in composed form, as the
    // name is by the time it is compared. Many are stems: "программ" also finds
    // "программирование". From three characters on, a keyword reaches into longer words, as "app"
    // does in "apps", so a short addition can catch more names than intended. Phrases such as "mot
    // de passe" work because long keywords are sought in the whole name, not word by word.
    return rows;
}

// Consulted after the keyword rows, with the key that the inference returned. "python" matches no
// keyword, so if the inference answers "code" the name gets the code symbol from here. A key that
// is not in the map yields an empty string from value(), which the caller takes as no symbol and
// answers with the folder. A category that is itself named "general" is a different case: keyword
// row 24 catches it first and gives "square.grid.2x2.fill", while a name merely inferred as
// "general" ends at the folder.
const QMap<QString, QString>& CategorySymbolTable::domainSymbols()
{
    // Keys are matched exactly, including case and the underscore in "image_video", so they have
    // to be spelled as the inference returns them; "Code" would find nothing. Each symbol here is
    // also used by a keyword row, so a name inferred as "travel" shows the same airplane as one
    // that contains "trip". Keep the two in step when changing a symbol, or similar categories
    // will show different icons depending on how they were recognised.
    static const QMap<QString, QString> map{
        {u"code"_s, u"chevron.left.forwardslash.chevron.right"_s},
        {u"design"_s, u"paintpalette.fill"_s},
        {u"writing"_s, u"doc.text.fill"_s},
        {u"marketing"_s, u"megaphone.fill"_s},
        {u"image_video"_s, u"photo.fill"_s},
        {u"education"_s, u"graduationcap.fill"_s},
        {u"business"_s, u"briefcase.fill"_s},
        {u"web"_s, u"globe"_s},
        {u"travel"_s, u"airplane"_s},
        {u"food"_s, u"fork.knife"_s},
        {u"health"_s, u"heart.fill"_s},
        {u"girls"_s, u"person.fill"_s},
    };
    // A reference to the one shared map, so value() on it copies a single string and not the
    // table. The caller still checks that the symbol can be drawn before using it, so an entry
    // here does not guarantee that its symbol appears.
    return map;
}

// These are suggestions, not a list of permitted values. setSymbol() stores whatever name it is
// given, and resolve() asks only whether that symbol can be drawn, never whether it is listed
// here. Removing an entry therefore leaves categories that already use it unchanged. Renaming a
// symbol is different: a stored choice keeps the old name, and if that can no longer be drawn the
// category goes back to its automatic symbol.
const QStringList& CategorySymbolTable::pickerSymbols()
{
    // Independent of the keyword rows in both directions. "star.fill" and "creditcard.fill" can be
    // picked but are never assigned automatically, while "pawprint.fill" and
    // "bitcoinsign.circle.fill" are assigned by keyword but not offered here. A symbol added to
    // one table has to be added to the other by hand if it is wanted in both.
    static const QStringList symbols{
        u"folder.fill"_s, u"star.fill"_s, u"heart.fill"_s, u"flame.fill"_s, u"sparkles"_s,
        u"film.fill"_s, u"music.note"_s, u"photo.fill"_s, u"paintpalette.fill"_s,
        u"paintbrush.fill"_s, u"doc.text.fill"_s, u"book.fill"_s, u"envelope.fill"_s,
        u"message.fill"_s, u"phone.fill"_s, u"briefcase.fill"_s, u"dollarsign.circle.fill"_s,
        u"creditcard.fill"_s, u"cart.fill"_s, u"gift.fill"_s, u"graduationcap.fill"_s,
        u"book.closed.fill"_s, u"airplane"_s, u"car.fill"_s, u"fork.knife"_s,
        u"gamecontroller.fill"_s, u"globe"_s, u"network"_s, u"link"_s, u"cloud.fill"_s,
        u"house.fill"_s, u"person.fill"_s, u"person.2.fill"_s, u"person.3.fill"_s,
        u"figure.run"_s, u"chevron.left.forwardslash.chevron.right"_s, u"terminal.fill"_s,
        u"gearshape.fill"_s, u"lock.fill"_s, u"magnifyingglass"_s, u"lightbulb.fill"_s,
        u"target"_s, u"checkmark.seal.fill"_s, u"exclamationmark.triangle.fill"_s,
    };
    // The list lives until the program ends, so a caller may keep the reference;
    // CategoryIconManager::pickerSymbols() passes it on without a copy.
    return symbols;
}

// Serves as the final answer when neither keywords nor inference give a symbol, as the temporary
// answer while a worker infers, and as the value the worker compares its result with to decide
// whether a redraw is needed. All three must agree: if the temporary symbol differed from the one
// compared, a name that ends at the fallback would keep showing the temporary one, because no
// ColorVersion bump would follow.
QString CategorySymbolTable::fallbackSymbol()
{
    // Returned by resolveAuto() without asking whether it can be drawn, since nothing comes after
    // it. A replacement must therefore be a symbol that the glyph table contains.
    return u"folder.fill"_s;
}

} // namespace kestrum
