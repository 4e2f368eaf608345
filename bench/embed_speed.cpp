// Speed and memory of the lexical sentence embedder.
//   bench_embed_speed [--cache DIR] [--rebuild] [--texts LANG,LANG] [lang ...]
// With --rebuild the lexicons are compiled anew into DIR (first use); without
// it they are loaded from DIR (later launches). Prints, per language, the
// time to make the lexicon ready, the mean time of one vector of a 1 KB text,
// and at the end the resident memory of the process. With --texts only the
// texts of those languages are made into vectors, each in every language, as
// the category inference does: the memory of an application whose prompts
// are in those languages.
#include "platform/lexical/LexicalSentenceEmbedder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <cctype>
#include <cstdio>

using kestrum::lexical::LexicalEmbedderOptions;
using kestrum::lexical::LexicalSentenceEmbedder;

namespace {

// Repeats one sample until the text reaches at least 1024 bytes of UTF-8, so it ends on a whole
// sample and usually runs a little over. The English sample has 186 bytes: five copies give 930,
// the sixth gives 1116 and ends the loop.
QString kilobyteText(const QString& language)
{
    static const QHash<QString, QString> samples = {
        {"en", "Write a detailed plan for a week of healthy meals for a family of four, with breakfast, lunch and "
               "dinner, a shopping list grouped by store section, and tips for cooking ahead on Sunday. "},
        {"ru", "Составь подробный план здорового питания на неделю для семьи из четырёх человек: завтрак, обед и "
               "ужин, список покупок по отделам магазина и советы, как приготовить еду заранее в воскресенье. "},
        {"de", "Erstelle einen ausführlichen Plan für eine Woche gesunder Mahlzeiten für eine vierköpfige Familie "
               "mit Frühstück, Mittag- und Abendessen, einer Einkaufsliste und Tipps zum Vorkochen am Sonntag. "},
        {"fr", "Rédige un plan détaillé de repas sains pour une semaine pour une famille de quatre personnes, avec "
               "petit-déjeuner, déjeuner et dîner, une liste de courses et des conseils pour cuisiner à l'avance. "},
        {"es", "Escribe un plan detallado de comidas saludables para una semana para una familia de cuatro, con "
               "desayuno, almuerzo y cena, una lista de la compra y consejos para cocinar con antelación. "},
        {"it", "Scrivi un piano dettagliato di pasti sani per una settimana per una famiglia di quattro persone, "
               "con colazione, pranzo e cena, una lista della spesa e consigli per cucinare in anticipo. "},
    };
    // Languages without a sample, such as pt, uk and ar from the default list, get the English
    // text, so their figures come from English words looked up under that language.
    QString base = samples.value(language, samples.value("en"));
    QString text;
    // The size is taken in UTF-8 bytes, not in QChars: Cyrillic letters take two bytes each, so a
    // Russian text reaches the limit with fewer characters.
    while (text.toUtf8().size() < 1024)
        text += base;
    return text;
}

// Returns the number after the key, so "VmRSS:   5120 kB" gives 5120. The key must include its
// colon, or toLong() would meet it and give 0. -1 means that the file could not be opened or has
// no such line.
long statusKb(const char* key)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the content is read to its end rather than by size.
    const QByteArray all = f.readAll();
    for (const QByteArray& line : all.split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    LexicalEmbedderOptions options;
    bool rebuild = false;
    QStringList languages;
    QStringList textLanguages;
    // Options that take a value test i + 1 before ++i, which keeps the read inside the list and
    // stops the value from being taken as a language on the next turn.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--cache" && i + 1 < args.size())
            options.cacheDirectory = args[++i];
        else if (args[i] == "--texts" && i + 1 < args.size())
            textLanguages = args[++i].split(u',', Qt::SkipEmptyParts);
        else if (args[i] == "--rebuild")
            rebuild = true;
        else
            languages << args[i];
    }
    // Must come before the removal below: a QDir made from an empty path means the current
    // directory.
    if (options.cacheDirectory.isEmpty())
        options.cacheDirectory = QDir::tempPath() + "/kestrum-embed-bench";
    if (languages.isEmpty())
        languages = QStringList{"ru", "en", "de", "fr", "es", "it", "pt", "uk", "ar"};
    // Deletes the directory with everything in it, so --cache must name one that holds nothing
    // else of use. It is done before the embedder is constructed.
    if (rebuild)
        QDir(options.cacheDirectory).removeRecursively();

    // Taken before the embedder exists, so end minus start includes what its construction adds.
    const long rssStart = statusKb("VmRSS:");
    LexicalSentenceEmbedder embedder(options);
    QTextStream out(stdout);
    if (!textLanguages.isEmpty()) {
        for (const QString& textLanguage : textLanguages) {
            const QString text = kilobyteText(textLanguage);
            // Each text goes through every available language: two texts and nine languages make
            // up to 18 vectors. The results are dropped, as only the memory counts here.
            for (const QString& lang : languages) {
                if (embedder.hasLanguage(lang))
                    embedder.vector(text, lang);
            }
        }
        if (qEnvironmentVariableIsSet("KESTRUM_BENCH_SMAPS")) {
            QFile smaps("/proc/self/smaps");
            smaps.open(QIODevice::ReadOnly);
            QString name;
            // A mapping's header line precedes its fields, so name carries over to the Rss line
            // that follows. Only mappings above 2000 kB are printed.
            for (const QByteArray& line : smaps.readAll().split('\n')) {
                // Both tests are needed: field names such as "AnonHugePages:" also begin with a
                // hex digit, but have no '-'.
                if (!line.isEmpty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.contains('-'))
                    name = QString::fromUtf8(line.mid(73));
                else if (line.startsWith("Rss:") && line.mid(4).trimmed().split(' ').first().toLong() > 2000)
                    out << line.mid(4).trimmed() << " " << name << "\n";
            }
        }
        out << "texts in " << textLanguages.join(u',') << " made into vectors in " << languages.join(u',') << "\n";
        out << "resident_kb start=" << rssStart << " end=" << statusKb("VmRSS:") << " peak=" << statusKb("VmHWM:")
            << " anonymous=" << statusKb("RssAnon:") << " file=" << statusKb("RssFile:") << "\n";
        return 0;
    }
    for (const QString& lang : languages) {
        if (!embedder.hasLanguage(lang)) {
            out << lang << " not available\n";
            continue;
        }
        QElapsedTimer t;
        t.start();
        const bool ok = embedder.prepare(lang);
        const double readyMs = t.nsecsElapsed() / 1e6;
        // Read before the first vector, so the difference from after_vectors shows the file pages
        // that the vector calls brought in.
        const long fileAfterLoad = statusKb("RssFile:");
        const QString text = kilobyteText(lang);
        int rounds = 0;
        QElapsedTimer v;
        v.start();
        while (rounds < 2000) {
            // A call without a result ends the rounds early and is not counted.
            if (!embedder.vector(text, lang))
                break;
            ++rounds;
        }
        // Nanoseconds to milliseconds, then per round: 500,000,000 ns over 2000 rounds is 0.25 ms.
        // With no successful round it is -1, which avoids dividing by zero.
        const double vectorMs = rounds ? v.nsecsElapsed() / 1e6 / rounds : -1;
        out << lang << (rebuild ? " build_ms=" : " load_ms=") << QString::number(readyMs, 'f', 1)
            << " ok=" << ok << " vector_1kb_ms=" << QString::number(vectorMs, 'f', 3)
            << " file_kb_after_load=" << fileAfterLoad << " after_vectors=" << statusKb("RssFile:") << "\n";
        // Shows each row as soon as its language is done, rather than when the stream's buffer
        // fills.
        out.flush();
    }
    const long rssEnd = statusKb("VmRSS:");
    out << "resident_kb start=" << rssStart << " end=" << rssEnd << " peak=" << statusKb("VmHWM:")
        << " anonymous=" << statusKb("RssAnon:") << " file=" << statusKb("RssFile:") << "\n";
    return 0;
}
