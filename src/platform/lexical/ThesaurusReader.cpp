/*
 * Reads a whole thesaurus file into memory and walks it line by line, decoding each line by the
 * encoding named at the top. Each head line says how many meaning lines follow, and each of these
 * becomes one ThesaurusGroup handed to the callback at once. Bracketed markers are cut from the
 * terms and decide whether a term is a synonym, a generic term or an antonym to be dropped.
 */
#include "ThesaurusReader.h"

#include <QFile>
#include <QStringDecoder>

namespace kestrum::lexical {

namespace {

// Matches anywhere in the text and in any case, so a marker with further words around the keyword
// counts as well.
bool isAntonymMarker(QStringView m)
{
    return m.contains(u"antonym", Qt::CaseInsensitive) || m.contains(u"антоним", Qt::CaseInsensitive)
        || m.contains(u"Gegenteil", Qt::CaseInsensitive) || m.contains(u"Gegenwort", Qt::CaseInsensitive)
        || m.contains(u"antónimo", Qt::CaseInsensitive);
}

bool isGenericMarker(QStringView m)
{
    return m.contains(u"generic term", Qt::CaseInsensitive) || m.contains(u"Oberbegriff", Qt::CaseInsensitive);
}

// Splits "term (marker) (marker)" into the term and its markers.
QString stripMarkers(const QString& raw, QStringList& markers)
{
    QString term;
    term.reserve(raw.size());
    int depth = 0;
    QString marker;
    for (QChar c : raw) {
        // Only the outermost pair delimits a marker: "big (a (b) c)" gives the term "big" and the
        // marker "a b c". A closing bracket without an opening one stays in the term, while an
        // unclosed one swallows the rest and yields no marker.
        if (c == u'(') {
            if (depth++ == 0)
                marker.clear();
            continue;
        }
        if (c == u')' && depth > 0) {
            if (--depth == 0)
                markers << marker;
            continue;
        }
        if (depth > 0)
            marker.append(c);
        else
            term.append(c);
    }
    // Closes the gap a removed marker leaves: "big (x) dog" becomes "big dog".
    return term.simplified();
}

} // namespace

bool ThesaurusReader::read(const QString& path, const std::function<void(const ThesaurusGroup&)>& group)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    qsizetype pos = 0;
    // Returns an empty array both for a blank line and at the end of the data, so callers test
    // `pos` to tell them apart. A last line without a newline is still returned.
    auto nextLine = [&]() -> QByteArray {
        if (pos >= data.size())
            return {};
        qsizetype end = data.indexOf('\n', pos);
        if (end < 0)
            end = data.size();
        QByteArray line = data.mid(pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    };

    QByteArray encoding = nextLine().trimmed();
    // A UTF-8 byte order mark would otherwise become part of the encoding name and spoil the
    // lookup.
    if (encoding.startsWith("\xEF\xBB\xBF"))
        encoding = encoding.mid(3);
    const bool latin1 = encoding.toUpper().startsWith("ISO8859-1") || encoding.toUpper().startsWith("ISO-8859-1");
    std::optional<QStringDecoder::Encoding> known;
    if (!latin1) {
        known = QStringConverter::encodingForName(encoding.constData());
        // An encoding name Qt does not know is read as UTF-8.
        if (!known)
            known = QStringDecoder::Utf8;
    }
    auto decode = [&](const QByteArray& bytes) -> QString {
        if (latin1)
            return QString::fromLatin1(bytes);
        // A fresh decoder for each line keeps a broken sequence in one line from affecting the
        // next.
        QStringDecoder d(*known);
        return d.decode(bytes);
    };

    while (pos < data.size()) {
        const QString head = decode(nextLine());
        const qsizetype bar = head.lastIndexOf(u'|');
        // Lines that cannot be a head are skipped one at a time, so after a malformed stretch
        // reading picks up again at the next line that has a word and a valid count.
        if (bar <= 0)
            continue;
        bool ok = false;
        const int count = head.mid(bar + 1).trimmed().toInt(&ok);
        if (!ok || count < 0 || count > 10000)
            continue;
        const QString headword = head.left(bar).simplified();
        for (int i = 0; i < count && pos < data.size(); ++i) {
            const QStringList fields = decode(nextLine()).split(u'|');
            if (fields.size() < 2)
                continue;
            if (isAntonymMarker(fields.first()))
                continue;
            ThesaurusGroup g;
            g.headword = headword;
            // Field 0 is the part of speech, so the terms start at 1.
            for (qsizetype f = 1; f < fields.size(); ++f) {
                QStringList markers;
                const QString term = stripMarkers(fields.at(f), markers);
                if (term.isEmpty())
                    continue;
                bool antonym = false, generic = false;
                for (const QString& m : markers) {
                    antonym = antonym || isAntonymMarker(m);
                    generic = generic || isGenericMarker(m);
                }
                if (antonym)
                    continue;
                (generic ? g.genericTerms : g.synonyms).append(term);
            }
            // A group left with no terms after filtering is not reported.
            if (!g.synonyms.isEmpty() || !g.genericTerms.isEmpty())
                group(g);
        }
    }
    return true;
}

} // namespace kestrum::lexical
