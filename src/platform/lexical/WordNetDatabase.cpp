/*
 * Loads the WordNet text files into a map from synset id to Synset, an index from lemma to ranked
 * synset ids, and a table of irregular forms. load reads the four parts of speech in turn;
 * afterwards senses turns ranks into priors and synset resolves the ids, including those held as
 * hypernyms, domains and related synsets. Ids combine part of speech and file offset, so pointers
 * can be stored before their targets are loaded.
 */
#include "WordNetDatabase.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace kestrum::lexical {

namespace {

// Adjectives and adjective satellites share one number because both live in the same data file;
// the index names them 'a' where data lines and pointers may say 's'.
int posIndex(char pos)
{
    switch (pos) {
    case 'n': return 1;
    case 'v': return 2;
    case 'a':
    case 's': return 3;
    case 'r': return 4;
    default: return 0;
    }
}

// An offset is unique only within one file, so the part of speech goes above the low 32 bits: noun
// offset 100 becomes 4294967396.
WordNetDatabase::SynsetId makeId(char pos, quint32 offset)
{
    return (static_cast<std::uint64_t>(posIndex(pos)) << 32) | offset;
}

QByteArray readAll(const QString& path, bool& ok)
{
    QFile f(path);
    ok = f.open(QIODevice::ReadOnly);
    return ok ? f.readAll() : QByteArray();
}

// Passes each line as a view into `data` without copying, so a callback must copy whatever it
// keeps.
template <typename F>
void forEachLine(const QByteArray& data, F&& f)
{
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype end = data.indexOf('\n', pos);
        if (end < 0)
            end = data.size();
        f(QByteArray::fromRawData(data.constData() + pos, end - pos));
        pos = end + 1;
    }
}

// Runs of spaces give empty pieces, which are dropped so that field numbers stay fixed.
QList<QByteArray> fields(const QByteArray& line)
{
    QList<QByteArray> out = line.split(' ');
    out.removeAll(QByteArray());
    return out;
}

} // namespace

// Data and index files are required, exception lists are optional. A failure returns at once and
// keeps the parts already loaded.
bool WordNetDatabase::load(const QString& dir)
{
    const QDir d(dir);
    const std::pair<const char*, char> parts[] = {{"noun", 'n'}, {"verb", 'v'}, {"adj", 'a'}, {"adv", 'r'}};
    // This order also decides ties: senses of equal rank come out noun first, then verb, adjective
    // and adverb, since the index lists are appended in turn and sorted stably.
    for (const auto& [name, pos] : parts) {
        if (!loadData(d.filePath(QStringLiteral("data.") + QLatin1String(name)), pos))
            return false;
        if (!loadIndex(d.filePath(QStringLiteral("index.") + QLatin1String(name)), pos))
            return false;
        loadExceptions(d.filePath(QLatin1String(name) + QStringLiteral(".exc")));
    }
    return !m_synsets.empty();
}

bool WordNetDatabase::loadData(const QString& path, char pos)
{
    bool ok = false;
    const QByteArray data = readAll(path, ok);
    if (!ok)
        return false;
    forEachLine(data, [&](const QByteArray& line) {
        if (line.isEmpty() || line[0] == ' ')
            return; // licence header
        // The definition is split off first, so its words cannot be taken for pointer fields.
        const qsizetype bar = line.indexOf(" | ");
        const auto f = fields(bar >= 0 ? line.left(bar) : line);
        if (f.size() < 4)
            return;
        bool okOffset = false;
        const quint32 offset = f[0].toUInt(&okOffset);
        if (!okOffset)
            return;
        Synset s;
        s.lexFile = f[1].toInt();
        const char ssType = f[2].isEmpty() ? pos : f[2][0];
        // The word count is hexadecimal, "0a" meaning ten, unlike the decimal pointer count
        // further on.
        const int wordCount = f[3].toInt(nullptr, 16);
        qsizetype i = 4;
        // Each word is followed by a lexical id, hence the step of two.
        for (int w = 0; w < wordCount && i + 1 < f.size(); ++w, i += 2) {
            QString word = QString::fromUtf8(f[i]).toLower();
            // Adjectives may carry a position marker, as in "galore(ip)", which is not part of the
            // word.
            const qsizetype paren = word.indexOf(u'(');
            if (paren > 0)
                word.truncate(paren);
            s.words << word;
        }
        if (i >= f.size())
            return;
        const int pointerCount = f[i].toInt();
        ++i;
        // A pointer takes four fields, of which the symbol, offset and part of speech are used.
        // Symbols not named below, such as "!" for antonyms, are passed over.
        for (int p = 0; p < pointerCount && i + 3 < f.size(); ++p, i += 4) {
            const QByteArray symbol = f[i];
            const quint32 target = f[i + 1].toUInt();
            const char targetPos = f[i + 2].isEmpty() ? 'n' : f[i + 2][0];
            const SynsetId id = makeId(targetPos, target);
            if (symbol == "@" || symbol == "@i")
                s.hypernyms.push_back(id);
            else if (symbol == ";c")
                s.domains.push_back(id);
            else if (symbol == "+" || symbol == "=" || symbol == "\\" || symbol == "&")
                s.related.push_back(id);
        }
        // Skips the three characters of " | " and makes a real copy, as `line` is only a view of
        // the file data.
        if (bar >= 0)
            s.gloss = QByteArray(line.constData() + bar + 3, line.size() - bar - 3).trimmed();
        m_synsets.emplace(makeId(ssType, offset), std::move(s));
    });
    return true;
}

bool WordNetDatabase::loadIndex(const QString& path, char pos)
{
    bool ok = false;
    const QByteArray data = readAll(path, ok);
    if (!ok)
        return false;
    forEachLine(data, [&](const QByteArray& line) {
        if (line.isEmpty() || line[0] == ' ')
            return;
        const auto f = fields(line);
        if (f.size() < 6)
            return;
        const QString lemma = QString::fromUtf8(f[0]);
        const int synsetCount = f[2].toInt();
        const int pointerCount = f[3].toInt();
        // Skips the four leading fields, one symbol per pointer kind and two sense counts: with 3
        // pointer kinds the offsets start at field 9.
        const qsizetype first = 4 + pointerCount + 2;
        // One list per lemma collects the senses of all parts of speech, while the rank `k` starts
        // at 0 again in each file.
        auto& list = m_index[lemma];
        for (int k = 0; k < synsetCount && first + k < f.size(); ++k) {
            const quint32 offset = f[first + k].toUInt();
            // Adjective satellites live in data.adj too; their pointers name them "s".
            SynsetId id = makeId(pos, offset);
            list.emplace_back(id, k);
        }
    });
    return true;
}

void WordNetDatabase::loadExceptions(const QString& path)
{
    bool ok = false;
    const QByteArray data = readAll(path, ok);
    if (!ok)
        return;
    forEachLine(data, [&](const QByteArray& line) {
        const auto f = fields(line);
        if (f.size() < 2)
            return;
        // Bases are appended, so a form that occurs in several exception files keeps the bases
        // from all of them.
        QStringList& bases = m_exceptions[QString::fromUtf8(f[0])];
        for (qsizetype i = 1; i < f.size(); ++i)
            bases << QString::fromUtf8(f[i]);
    });
}

std::vector<WordNetDatabase::Sense> WordNetDatabase::senses(const QString& lemma) const
{
    std::vector<Sense> out;
    const auto it = m_index.constFind(lemma);
    if (it == m_index.constEnd())
        return out;
    // The index lists each part of speech's senses by frequency: earlier ones
    // weigh more; the senses of all parts of speech share one budget.
    double total = 0;
    for (const auto& [id, rank] : *it) {
        // Two noun senses and one verb sense weigh 1, 0.55 and 1, together 2.55, which gives
        // priors of about 0.39, 0.39 and 0.22 after sorting and dividing.
        const double w = std::pow(0.55, rank);
        out.push_back({id, w});
        total += w;
    }
    std::stable_sort(out.begin(), out.end(), [](const Sense& a, const Sense& b) { return a.prior > b.prior; });
    for (auto& s : out)
        s.prior /= total;
    return out;
}

QStringList WordNetDatabase::baseForms(const QString& form) const
{
    return m_exceptions.value(form);
}

// The pointer refers to the database's own map and is null for an unknown id, so callers check it
// before following a stored pointer.
const WordNetDatabase::Synset* WordNetDatabase::synset(SynsetId id) const
{
    const auto it = m_synsets.find(id);
    return it == m_synsets.end() ? nullptr : &it->second;
}

QStringList WordNetDatabase::lemmas() const
{
    return m_index.keys();
}

} // namespace kestrum::lexical
