/*
 * Checks that meanings reached through German fill gaps in a Russian lexicon without disturbing
 * what the direct English list gives. RussianRoot holds the files, writeList() and removeList()
 * change them between steps, and russianVector() queries the same root and cache with a new
 * embedder each time. The order of steps carries the test: vectors are taken with the direct list
 * alone, then with the German lists added, then after their removal, and the later ones are judged
 * against the first.
 */
#include "LexicalTestSupport.h"

#include "platform/lexical/LexicalSentenceEmbedder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <utility>
#include <vector>

using kestrum::test::cosineOf;
using namespace kestrum::lexical;

namespace {

using Entries = std::vector<std::pair<QString, QString>>; // headword, translation

// A Russian system root: a one-group thesaurus, the real WordNet (linked)
// and small freedict lists written by the test.
class RussianRoot {
public:
    RussianRoot()
    {
        const QDir d(m_dir.path());
        d.mkpath("usr/share/mythes");
        d.mkpath("usr/share/dictd");
        QFile::link("/usr/share/wordnet", d.filePath("usr/share/wordnet"));
        // The local file object closes at the end of the constructor, so the text is on disk
        // before an embedder can look for it.
        QFile th(d.filePath("usr/share/mythes/th_ru_RU_v2.dat"));
        th.open(QIODevice::WriteOnly);
        th.write("UTF-8\nдом|1\n(сущ.)|здание\n");
    }

    QString root() const { return m_dir.path(); }
    QString cache() const { return m_dir.filePath("cache"); }

    // Writes freedict-NAME.index and .dict.dz as dictd lays them out.
    void writeList(const QString& name, const Entries& entries) const
    {
        QByteArray data, index;
        for (const auto& [head, translation] : entries) {
            const QByteArray text = head.toUtf8() + "\n" + translation.toUtf8() + "\n";
            // The offset is taken before the text is appended, and both numbers count UTF-8 bytes,
            // not characters. For a first entry onion/лук the text has 5 + 1 + 6 + 1 = 13 bytes,
            // so its index line holds A (0) and N (13), and the next entry starts at N.
            index += head.toUtf8() + "\t" + base64(data.size()) + "\t" + base64(text.size()) + "\n";
            data += text;
        }
        const QString base = QDir(m_dir.path()).filePath("usr/share/dictd/freedict-" + name);
        QFile idx(base + ".index");
        idx.open(QIODevice::WriteOnly);
        idx.write(index);
        gzFile gz = gzopen(QFile::encodeName(base + ".dict.dz").constData(), "wb");
        gzwrite(gz, data.constData(), static_cast<unsigned>(data.size()));
        // gzclose() writes out what is still buffered and the gzip trailer; without it the list
        // would be cut short.
        gzclose(gz);
    }

    void removeList(const QString& name) const
    {
        const QString base = QDir(m_dir.path()).filePath("usr/share/dictd/freedict-" + name);
        QFile::remove(base + ".index");
        QFile::remove(base + ".dict.dz");
    }

private:
    // Writes n as a base-64 number, highest digit first and without padding, which differs from
    // encoding bytes as Base64: 64 becomes BA. The do-while makes 0 come out as A instead of an
    // empty field.
    static QByteArray base64(qint64 n)
    {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        QByteArray out;
        do {
            out.prepend(alphabet[n % 64]);
            n /= 64;
        } while (n > 0);
        return out;
    }

    QTemporaryDir m_dir;
};

std::optional<kestrum::SentenceVector> russianVector(const RussianRoot& root, const QString& text)
{
    LexicalEmbedderOptions o;
    o.systemRoot = root.root();
    o.cacheDirectory = root.cache();
    // The embedder lives for one call, so nothing it holds in memory reaches the next query; the
    // files under the root and cache do.
    LexicalSentenceEmbedder embedder(o);
    return embedder.vector(text, QStringLiteral("ru"));
}

} // namespace

TEST(LexicalTranslations, ThirdLanguageGivesMeaningsOnlyToWordsTheDirectListLacks)
{
    if (!QFile::exists("/usr/share/wordnet/data.noun"))
        GTEST_SKIP() << "WordNet is not installed";
    RussianRoot root;
    root.writeList("eng-rus", {{"onion", "лук"}, {"garlic", "чеснок"}, {"dog", "собака"}});

    const auto onionDirect = russianVector(root, QStringLiteral("лук"));
    const auto puppyDirect = russianVector(root, QStringLiteral("щенок"));

    // German lists that also make "лук" a bow (Bogen) and teach "щенок".
    root.writeList("deu-rus", {{"Bogen", "лук"}, {"Welpe", "щенок"}});
    // The two lists meet in their German headword: щенок leads to Welpe and on to puppy. By the
    // same route лук could pick up bow, which the direct onion has to keep out.
    root.writeList("deu-eng", {{"Bogen", "bow"}, {"Welpe", "puppy"}});
    const auto onionBoth = russianVector(root, QStringLiteral("лук"));
    const auto puppyBoth = russianVector(root, QStringLiteral("щенок"));
    const auto dog = russianVector(root, QStringLiteral("собака"));
    const auto garlic = russianVector(root, QStringLiteral("чеснок"));

    ASSERT_TRUE(onionDirect && onionBoth && puppyDirect && puppyBoth && dog && garlic);
    // The direct list's meaning stands as it was.
    EXPECT_GT(cosineOf(onionDirect, onionBoth), 0.9999);
    // A word only the German lists translate gains its meaning.
    EXPECT_LT(cosineOf(puppyDirect, dog) - cosineOf(puppyDirect, garlic), 0.01);
    // What щенок has in common with both words cancels in the difference, leaving its lean towards
    // dog: below 0.01 without the German lists, above 0.03 with them.
    EXPECT_GT(cosineOf(puppyBoth, dog) - cosineOf(puppyBoth, garlic), 0.03);

    // Without the pivot lists the lexicon is built again, as before them.
    root.removeList("deu-rus");
    // The cache directory is not cleared here, so the next query meets whatever the earlier ones
    // left in it.
    root.removeList("deu-eng");
    EXPECT_GT(cosineOf(onionDirect, russianVector(root, QStringLiteral("лук"))), 0.9999);
}
