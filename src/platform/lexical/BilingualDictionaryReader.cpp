/*
 * Turns a compressed word list into calls of entry(), one for each usable article. The data file
 * is unpacked whole into memory, because the index gives offsets into the uncompressed bytes.
 * read() then walks the index, cuts out each article and takes its first line as the headword and
 * the rest as translations. Unusable index lines and articles are skipped, so a result of true
 * does not mean that entry() was called.
 */
#include "BilingualDictionaryReader.h"

#include <QFile>
#include <QRegularExpression>

#include <zlib.h>

namespace kestrum::lexical {

namespace {

constexpr qint64 kMaxUncompressed = 512LL * 1024 * 1024;

// A number written in base 64, highest digit first: "Bk" is 1 * 64 + 36 = 100. Ten digits make 60
// bits, so the sum of an accepted offset and length still fits qint64.
qint64 decodeBase64Number(QByteArrayView s, bool& ok)
{
    static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    qint64 v = 0;
    ok = !s.isEmpty() && s.size() <= 10;
    for (char c : s) {
        const qsizetype d = alphabet.indexOf(c);
        if (d < 0) {
            ok = false;
            return 0;
        }
        v = v * 64 + d;
    }
    return v;
}

QByteArray gunzip(const QString& path)
{
    QByteArray out;
    gzFile f = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return out;
    char buf[1 << 16];
    int n = 0;
    while ((n = gzread(f, buf, sizeof buf)) > 0) {
        out.append(buf, n);
        // Stops after the block that passes the limit; index lines that point beyond the bytes
        // read then fail the range check in read().
        if (out.size() > kMaxUncompressed)
            break;
    }
    gzclose(f);
    return out;
}

QString cleanHead(const QString& line)
{
    QString h = line;
    const qsizetype slash = h.indexOf(QLatin1String(" /"));
    // The blank in the search text keeps a headword like "and/or" whole. A match at 0 is not cut,
    // as that would leave nothing.
    if (slash > 0)
        h.truncate(slash);
    const qsizetype angle = h.indexOf(QLatin1String(" <"));
    if (angle > 0)
        h.truncate(angle);
    return h.simplified();
}

QStringList translationsOf(const QString& body)
{
    static const QRegularExpression numbering(QStringLiteral("^\\s*\\d+\\.\\s*"));
    static const QRegularExpression brackets(QStringLiteral("\\[[^\\]]*\\]|<[^>]*>|\\([^)]*\\)|\\{[^}]*\\}"));
    QStringList out;
    const QStringList lines = body.split(u'\n');
    for (QString line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'"') || trimmed.startsWith(QLatin1String("Synonym"))
            || trimmed.startsWith(QLatin1String("see:")) || trimmed.startsWith(QLatin1String("Note"))
            || trimmed.startsWith(QLatin1String("Antonym")))
            continue;
        line = trimmed;
        line.remove(numbering);
        // Done before the split because brackets may hold commas: "house (old, rare); home" gives
        // "house" and "home" with no scraps of the bracket.
        line.remove(brackets);
        for (const QString& piece : line.split(QRegularExpression(QStringLiteral("[,;]")))) {
            const QString t = piece.simplified();
            if (!t.isEmpty() && t.size() <= 40)
                out << t;
        }
        // Tested after a whole line, so the pieces of one line stay together and the list can grow
        // past 12.
        if (out.size() >= 12)
            break;
    }
    return out;
}

} // namespace

bool BilingualDictionaryReader::read(const QString& indexPath, const QString& dataPath,
                                     const std::function<void(const QString&, const QStringList&)>& entry)
{
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = gunzip(dataPath);
    if (data.isEmpty())
        return false;
    while (!index.atEnd()) {
        const QByteArray line = index.readLine().trimmed();
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() < 3 || parts.at(0).startsWith("00database") || parts.at(0).startsWith("00-database"))
            continue;
        bool ok1 = false, ok2 = false;
        const qint64 offset = decodeBase64Number(parts.at(1), ok1);
        const qint64 length = decodeBase64Number(parts.at(2), ok2);
        if (!ok1 || !ok2 || offset < 0 || length <= 0 || offset + length > data.size())
            continue;
        // Offset and length count bytes, so the article is cut out before it is decoded.
        const QString text = QString::fromUtf8(data.constData() + offset, length);
        const qsizetype firstBreak = text.indexOf(u'\n');
        if (firstBreak < 0)
            continue;
        // The headword is taken from the article; the index column serves only to skip the
        // database's own entries.
        const QString head = cleanHead(text.left(firstBreak));
        const QStringList translations = translationsOf(text.mid(firstBreak + 1));
        if (!head.isEmpty() && !translations.isEmpty())
            entry(head, translations);
    }
    return true;
}

} // namespace kestrum::lexical
