/*
 * Decides which installed files a language's lexicon is built from and condenses them into one
 * number that shows when they change. A static table maps language ids to Snowball, Hunspell,
 * thesaurus and freedict names; locate() picks the row, tests its candidates on disk and returns a
 * usable set or nothing. files() flattens that set into a list, and signature() hashes the list,
 * so a source that files() leaves out cannot trigger a rebuild.
 */
#include "LexicalSources.h"

#include "SnowballStemmer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace kestrum::lexical {

namespace {

// One row per language. The name lists are in order of preference, because locate() stops at the
// first candidate it finds on disk.
struct LanguageTable {
    const char* id;
    const char* snowball;
    QStringList hunspell;   // base names below usr/share/hunspell
    QStringList thesauri;   // .dat names below usr/share/mythes
    const char* towardEnglish; // freedict name xxx-eng, or nullptr
    const char* fromEnglish;   // freedict name eng-xxx, or nullptr
    // Pairs "yyy-xxx yyy-eng" that reach English through language yyy, for
    // languages whose own English lists are small.
    QStringList pivots;
};

// The table is built on the first call and lives until the program ends, so locate() may hold a
// plain pointer to one of its rows.
const QList<LanguageTable>& tables()
{
    static const QList<LanguageTable> t = {
        {"ru", "russian", {"ru_RU"}, {"th_ru_RU_v2.dat"}, nullptr, "eng-rus",
         {"deu-rus deu-eng", "fra-rus fra-eng", "ita-rus ita-eng"}},
        {"en", "english", {"en_US", "en_GB"}, {"th_en_US_v2.dat", "th_en_GB_v2.dat"}, nullptr, nullptr, {}},
        {"de", "german", {"de_DE", "de_AT", "de_CH"}, {"th_de_DE_v2.dat", "th_de_AT_v2.dat", "th_de_CH_v2.dat"},
         "deu-eng", "eng-deu", {}},
        {"fr", "french", {"fr_FR", "fr"}, {"th_fr_FR_v2.dat", "thes_fr.dat"}, "fra-eng", "eng-fra", {}},
        {"es", "spanish", {"es_ES", "es_MX"}, {"th_es_ES_v2.dat", "th_es_MX_v2.dat"}, "spa-eng", "eng-spa",
         {"deu-spa deu-eng"}},
        {"it", "italian", {"it_IT"}, {"th_it_IT_v2.dat"}, "ita-eng", "eng-ita", {}},
        {"pt", "portuguese", {"pt_PT", "pt_BR"}, {"th_pt_PT_v2.dat", "th_pt_BR.dat"}, "por-eng", "eng-por", {}},
        {"uk", "", {"uk_UA"}, {"th_uk_UA_v2.dat"}, nullptr, nullptr, {}},
        {"ar", "arabic", {"ar"}, {"th_ar_EG_v2.dat", "th_ar_SA_v2.dat"}, "ara-eng", "eng-ara", {}},
    };
    return t;
}

} // namespace

// The order is fixed, since signature() feeds the files to the hash one after another and another
// order would give another number.
QStringList LexicalSources::files() const
{
    QStringList out;
    // locate() sets the affix file and the dictionary together or not at all, so testing one is
    // enough.
    if (!hunspellAff.isEmpty())
        out << hunspellAff << hunspellDic;
    out << thesauri;
    // These names are listed without a look at the disk. One that is missing still enters the
    // signature, so installing it later changes the number.
    if (!wordNetDir.isEmpty()) {
        for (const char* name : {"index.noun", "index.verb", "index.adj", "index.adv", "data.noun", "data.verb",
                                 "data.adj", "data.adv", "noun.exc", "verb.exc", "adj.exc", "adv.exc"})
            out << QDir(wordNetDir).filePath(QString::fromLatin1(name));
    }
    for (const auto& b : bilingual)
        out << b.indexPath << b.dataPath;
    for (const auto& p : pivots)
        out << p.toLanguage.indexPath << p.toLanguage.dataPath << p.toEnglish.indexPath << p.toEnglish.dataPath;
    return out;
}

// Only path, size and modification time are read, not the contents, which keeps the check quick
// even for large dictionaries.
std::uint64_t LexicalSources::signature(std::uint32_t builderVersion) const
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArray::number(builderVersion));
    h.addData(language.toUtf8());
    h.addData(snowballAlgorithm.toUtf8());
    for (const QString& f : files()) {
        const QFileInfo info(f);
        h.addData(f.toUtf8());
        // A missing file counts as size -1 and time -1, which differs from an empty file of size
        // 0.
        h.addData(QByteArray::number(info.exists() ? info.size() : -1));
        h.addData(QByteArray::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1));
    }
    const QByteArray d = h.result();
    // The first eight digest bytes are packed with the first one highest: bytes 01 02 ... 08 give
    // 0x0102030405060708.
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | static_cast<std::uint8_t>(d.at(i));
    // Zero is never returned, so a signature can be told apart from a field that was left at 0.
    return v == 0 ? 1 : v;
}

LexicalSourceLocator::LexicalSourceLocator(QString systemRoot)
    : m_root(std::move(systemRoot))
{
}

const QStringList& LexicalSourceLocator::knownLanguages()
{
    static const QStringList ids = [] {
        QStringList out;
        for (const auto& t : tables())
            out << QString::fromLatin1(t.id);
        return out;
    }();
    return ids;
}

QString LexicalSourceLocator::path(const QString& relative) const
{
    // The relative path must not begin with a slash: QDir::filePath() returns an absolute path
    // unchanged, which would bypass m_root.
    return QDir(m_root).filePath(relative);
}

// Returns the first candidate that is a file, or an empty string. Links are resolved, so the
// signature follows the real file, and two regional names linked to one thesaurus give the same
// path.
QString LexicalSourceLocator::firstExisting(const QStringList& relatives) const
{
    for (const QString& r : relatives) {
        const QString p = path(r);
        if (QFileInfo(p).isFile())
            return QFileInfo(p).canonicalFilePath();
    }
    return {};
}

// The checks run from cheap to specific: table row, lemmatiser, thesaurus or WordNet, and last the
// bilingual lists, which can only add to a set that is already usable.
std::optional<LexicalSources> LexicalSourceLocator::locate(const QString& language) const
{
    const LanguageTable* table = nullptr;
    for (const auto& t : tables()) {
        if (language == QLatin1String(t.id))
            table = &t;
    }
    if (!table)
        return std::nullopt;

    LexicalSources s;
    s.language = language;
    const QString snowball = QString::fromLatin1(table->snowball);
    if (!snowball.isEmpty() && SnowballStemmer::exists(snowball))
        s.snowballAlgorithm = snowball;
    // Both files must come from the same base name. With en_US.aff but no en_US.dic, the loop
    // moves on to en_GB instead of mixing the two.
    for (const QString& base : table->hunspell) {
        const QString aff = firstExisting({"usr/share/hunspell/" + base + ".aff"});
        const QString dic = firstExisting({"usr/share/hunspell/" + base + ".dic"});
        if (!aff.isEmpty() && !dic.isEmpty()) {
            s.hunspellAff = aff;
            s.hunspellDic = dic;
            break;
        }
    }
    // Either lemmatiser is enough. Ukrainian has an empty Snowball name in the table, so it
    // depends on its Hunspell pair.
    if (s.snowballAlgorithm.isEmpty() && s.hunspellDic.isEmpty())
        return std::nullopt;

    // Regional thesauri are often links to one file: take the first only.
    QStringList th;
    for (const QString& name : table->thesauri)
        th << "usr/share/mythes/" + name;
    const QString thesaurus = firstExisting(th);
    if (!thesaurus.isEmpty())
        s.thesauri << thesaurus;

    if (language == QLatin1String("en")) {
        const QString wn = path(QStringLiteral("usr/share/wordnet"));
        if (QFileInfo(QDir(wn).filePath(QStringLiteral("data.noun"))).isFile()
            && QFileInfo(QDir(wn).filePath(QStringLiteral("index.noun"))).isFile())
            s.wordNetDir = QFileInfo(wn).canonicalFilePath();
    }
    // For languages other than English wordNetDir is still empty here, so they need a thesaurus;
    // English gets by with either source. Moving this test below the bilingual part would change
    // that rule.
    if (s.thesauri.isEmpty() && s.wordNetDir.isEmpty())
        return std::nullopt;

    // Bilingual lists lead to English WordNet meanings, so they only help
    // when WordNet is installed too.
    const QString wn = path(QStringLiteral("usr/share/wordnet/data.noun"));
    if (language != QLatin1String("en") && QFileInfo(wn).isFile()) {
        s.wordNetDir = QFileInfo(path(QStringLiteral("usr/share/wordnet"))).canonicalFilePath();
        // A list counts only when both its index and its data are installed. The flag says whether
        // its translations are in English.
        auto findList = [&](const QString& n, bool toward) -> std::optional<BilingualList> {
            const QString index = firstExisting({"usr/share/dictd/freedict-" + n + ".index"});
            const QString data = firstExisting({"usr/share/dictd/freedict-" + n + ".dict.dz"});
            if (index.isEmpty() || data.isEmpty())
                return std::nullopt;
            return BilingualList{index, data, toward};
        };
        if (table->towardEnglish) {
            if (auto l = findList(QString::fromLatin1(table->towardEnglish), true))
                s.bilingual.append(*l);
        }
        if (table->fromEnglish) {
            if (auto l = findList(QString::fromLatin1(table->fromEnglish), false))
                s.bilingual.append(*l);
        }
        // For "deu-rus deu-eng" the first list leads from German to Russian and the second from
        // German to English, so German headwords join the two. A pair with one half missing is
        // skipped.
        for (const QString& pair : table->pivots) {
            const QStringList names = pair.split(u' ');
            auto toLanguage = findList(names.value(0), false);
            auto toEnglish = findList(names.value(1), true);
            if (toLanguage && toEnglish)
                s.pivots.append({*toLanguage, *toEnglish});
        }
        // Without a list there is no way from the language to WordNet, so the folder is dropped;
        // the builder then does not load it and the signature does not depend on it.
        if (s.bilingual.isEmpty() && s.pivots.isEmpty())
            s.wordNetDir.clear();
    }
    return s;
}

} // namespace kestrum::lexical
