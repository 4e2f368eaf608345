/*
 * Turns the rows' searched fields into a word list with a rows-by-word table, and answers
 * substring queries from it. build() reads parts of the rows on several threads, each into its own
 * RowsPart, then merges them into flat arrays in which a start array with one closing entry marks
 * where each item's range begins. For a query, wordsContaining() gives the ids of the words that
 * hold a piece, and mark() turns those ids into slots. Until the words are copied into the arena,
 * they are only views into the fields of the rows and texts.
 */
#include "LibraryWordIndex.h"

#include "core/async/ParallelFilter.h"

#include <QStringMatcher>
#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace kestrum {

namespace {

// Calls `add` with each word of `text`.
template <typename Add>
void eachWord(QStringView text, Add&& add)
{
    const qsizetype n = text.size();
    qsizetype start = -1;
    // Runs one step past the end so that a word reaching the end of the text is still handed out;
    // i == n is tested first, so text[n] is not read. For "ab, c", "ab" goes out at i = 2, the
    // space finds no open word, and "c" goes out at i = 5.
    for (qsizetype i = 0; i <= n; ++i) {
        const bool delimiter = i == n || LibraryWordIndex::isDelimiter(text[i]);
        if (!delimiter) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            add(text.mid(start, i - start));
            start = -1;
        }
    }
}

// Gives the word as a type the standard hash maps accept as a key, compared by content. Nothing is
// copied, so the key is valid only while the text behind it is.
std::u16string_view viewOf(QStringView s)
{
    return {reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())};
}

} // namespace

// The views point into `folded`, so its text must outlive the list. Repeated words stay, in text
// order.
QList<QStringView> LibraryWordIndex::pieces(QStringView folded)
{
    QList<QStringView> out;
    eachWord(folded, [&out](QStringView w) { out.append(w); });
    return out;
}

bool LibraryWordIndex::isWord(QStringView folded)
{
    return !folded.isEmpty() && std::none_of(folded.begin(), folded.end(), [](QChar c) { return isDelimiter(c); });
}

int LibraryWordIndex::letterBit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return u - u'a'; // 0..25
    if (u >= u'0' && u <= u'9')
        return 26 + (u - u'0'); // 26..35
    if (u >= 0x430 && u <= 0x44f)
        return 36 + (u - 0x430); // 36..67: а..я
    if (u == 0x451)
        return 68; // ё
    // ÷ sits inside this range without being a letter, so the letters after it move down by one: ö
    // (0xf6) gets 92 and ø (0xf8) gets 93. The highest bit is 100, which fits the two 64-bit
    // halves of Letters.
    if (u >= 0xdf && u <= 0xff && u != 0xf7)
        return 69 + (u - 0xdf) - (u > 0xf7 ? 1 : 0); // 69..100: ß..ÿ without ÷
    return -1;
}

// Characters without a bit leave no trace here, so the set can rule a word out but cannot prove a
// match. For example, я has bit 67 and sets bit 3 of the second half.
LibraryWordIndex::Letters LibraryWordIndex::lettersOf(QStringView word)
{
    Letters letters{};
    for (const QChar c : word) {
        if (const int bit = letterBit(c); bit >= 0)
            letters[size_t(bit) / 64] |= quint64(1) << (bit % 64);
    }
    return letters;
}

namespace {

// The rows of one part read on their own: the part's words in the order
// first met, each row's words as ids into them, and each row's fields.
struct RowsPart {
    // Positions in the whole record list, `end` excluded; a part's row r is slot begin + r.
    qsizetype begin = 0;
    qsizetype end = 0;
    std::unordered_map<std::u16string_view, quint32> ids;
    std::vector<std::u16string_view> words;
    std::vector<LibraryWordIndex::Letters> wordLetters; // by word
    std::vector<LibraryWordIndex::Letters> rowLetters; // by row
    std::vector<quint32> rowStart; // one more than the rows
    std::vector<quint32> rowWords;
    std::vector<QString> fields;
    std::vector<quint32> fieldsStart; // one more than the rows
    bool cancelled = false;
};

// Writes only to its own part and reads the shared rows and texts, so parts can run side by side.
// When cancelled it returns without the closing start entries, and build() then drops everything.
void readPart(RowsPart& part, const QList<LibraryRecord>& records, const LibrarySearchTexts& texts,
              const std::atomic<bool>* cancel)
{
    std::vector<quint32> row;
    // Views into the rows and texts, which outlive the build.
    const auto add = [&](QStringView w) {
        // The size before insertion is the id a new word gets; a word already known keeps its
        // first id.
        const auto [it, inserted] = part.ids.try_emplace(viewOf(w), quint32(part.words.size()));
        if (inserted) {
            part.words.push_back(it->first);
            part.wordLetters.push_back(LibraryWordIndex::lettersOf(w));
        }
        row.push_back(it->second);
    };
    const auto field = [&](const QString& text) {
        eachWord(text, add);
        part.fields.push_back(text);
    };
    part.rowStart.reserve(size_t(part.end - part.begin) + 1);
    part.rowLetters.reserve(size_t(part.end - part.begin));
    part.fieldsStart.reserve(size_t(part.end - part.begin) + 1);
    for (qsizetype i = part.begin; i < part.end; ++i) {
        // Tested at the part's first row and then every 1024 rows, which keeps the atomic load out
        // of most iterations.
        if (cancel && ((i - part.begin) & 1023) == 0 && cancel->load()) {
            part.cancelled = true;
            return;
        }
        const LibraryRecord& r = records[i];
        row.clear();
        part.fieldsStart.push_back(quint32(part.fields.size()));
        // The fields LibraryQuery::matches tests.
        field(r.foldedTitle);
        field(r.foldedSource);
        for (const QString& tag : r.foldedTags)
            field(tag);
        const auto text = texts.text.constFind(r.id);
        if (text != texts.text.cend())
            field(*text);
        if (r.ocrText)
            field(r.foldedOcr);
        const auto annotation = texts.annotation.constFind(r.id);
        if (annotation != texts.annotation.cend())
            field(*annotation);
        // Each word is kept once per row, so a slot later appears only once among a word's
        // postings.
        std::sort(row.begin(), row.end());
        row.erase(std::unique(row.begin(), row.end()), row.end());
        LibraryWordIndex::Letters letters{};
        for (const quint32 w : row) {
            letters[0] |= part.wordLetters[w][0];
            letters[1] |= part.wordLetters[w][1];
        }
        part.rowLetters.push_back(letters);
        part.rowStart.push_back(quint32(part.rowWords.size()));
        part.rowWords.insert(part.rowWords.end(), row.begin(), row.end());
    }
    part.rowStart.push_back(quint32(part.rowWords.size()));
    part.fieldsStart.push_back(quint32(part.fields.size()));
}

} // namespace

std::shared_ptr<const LibraryWordIndex> LibraryWordIndex::build(const QList<LibraryRecord>& records,
                                                                const LibrarySearchTexts& texts,
                                                                const std::atomic<bool>* cancel,
                                                                qsizetype rowsPerPart)
{
    // Reading the rows' words is most of the work (about 0.9 s for 100,000
    // rows on one thread): parts of the rows are read on several threads,
    // then their words are numbered in row order, as one pass would.
    rowsPerPart = std::max<qsizetype>(rowsPerPart, 1);
    std::vector<RowsPart> parts;
    for (qsizetype begin = 0; begin < records.size(); begin += rowsPerPart) {
        parts.emplace_back();
        parts.back().begin = begin;
        parts.back().end = std::min(records.size(), begin + rowsPerPart);
    }
    runPartsInParallel(parts.size(), [&](size_t p) { readPart(parts[p], records, texts, cancel); });
    // The flag is read once more after the parts finish, since it may have been set after their
    // last test. From here on the build runs to its end.
    if (std::any_of(parts.cbegin(), parts.cend(), [](const RowsPart& p) { return p.cancelled; })
        || (cancel && cancel->load()))
        return nullptr;

    auto index = std::make_shared<LibraryWordIndex>();
    std::unordered_map<std::u16string_view, quint32> ids;
    std::vector<std::u16string_view> words;
    index->m_ids.reserve(size_t(records.size()));
    index->m_letters.reserve(size_t(records.size()));
    index->m_fieldsStart.reserve(size_t(records.size()) + 1);
    std::vector<QString>& fields = index->m_fields;
    size_t fieldCount = 0;
    for (const RowsPart& part : parts)
        fieldCount += part.fields.size();
    fields.reserve(fieldCount);
    // The parts' word ids become the whole's: numbered in turn, so in the
    // order a single pass meets them, then put in place in parallel.
    std::vector<std::vector<quint32>> global(parts.size());
    // Must run in part order on one thread, because the numbering depends on it. If part 0 met the
    // words a, b and part 1 met b, c, the whole list is a, b, c, with global[0] = {0, 1} and
    // global[1] = {1, 2}.
    for (size_t p = 0; p < parts.size(); ++p) {
        RowsPart& part = parts[p];
        global[p].resize(part.words.size());
        for (size_t w = 0; w < part.words.size(); ++w) {
            const auto [it, inserted] = ids.try_emplace(part.words[w], quint32(words.size()));
            if (inserted) {
                words.push_back(it->first);
                index->m_wordLetters.push_back(part.wordLetters[w]);
            }
            global[p][w] = it->second;
        }
    }
    // Different words of a part have different whole ids, so a row's ids stay distinct, though
    // they may no longer be sorted. The part's lookup tables are freed here as they have served
    // their purpose; `words` holds its own views.
    runPartsInParallel(parts.size(), [&](size_t p) {
        for (quint32& w : parts[p].rowWords)
            w = global[p][w];
        parts[p].ids = {};
        parts[p].words = {};
        parts[p].wordLetters = {};
        global[p] = {};
    });
    for (RowsPart& part : parts) {
        const quint32 fieldsBase = quint32(fields.size());
        // The part's closing entry is skipped, because it equals the next part's base. With 5
        // fields before it, a part with starts {0, 3, 7} adds 5 and 8.
        for (size_t r = 0; r + 1 < part.fieldsStart.size(); ++r)
            index->m_fieldsStart.push_back(fieldsBase + part.fieldsStart[r]);
        std::move(part.fields.begin(), part.fields.end(), std::back_inserter(fields));
        part.fields = {};
        for (qsizetype i = part.begin; i < part.end; ++i)
            index->m_ids.push_back(records[i].id);
        index->m_letters.insert(index->m_letters.end(), part.rowLetters.begin(), part.rowLetters.end());
        part.rowLetters = {};
    }
    index->m_fieldsStart.push_back(quint32(fields.size()));

    // The words "ab" and "c" become "ab", null, "c", null, with starts 0, 3 and 5. word() takes a
    // length from two neighbouring starts less the null, hence the closing entry.
    qsizetype arenaSize = 0;
    for (const std::u16string_view& w : words)
        arenaSize += qsizetype(w.size()) + 1;
    index->m_arena.reserve(arenaSize);
    index->m_wordStart.reserve(words.size() + 1);
    for (const std::u16string_view& w : words) {
        index->m_wordStart.push_back(quint32(index->m_arena.size()));
        index->m_arena.append(QStringView(w.data(), qsizetype(w.size())));
        index->m_arena.append(QChar(0));
    }
    index->m_wordStart.push_back(quint32(index->m_arena.size()));

    // Rows by word, in slot order.
    std::vector<quint32>& start = index->m_postingStart;
    // A counting sort: counts go in one place to the right, and the running sum turns them into
    // starts. With row 0 holding words 0 and 1, and row 1 holding word 1, the starts are {0, 1, 3}
    // and the postings {0, 0, 1}.
    start.assign(words.size() + 1, 0);
    size_t postings = 0;
    for (const RowsPart& part : parts) {
        for (quint32 w : part.rowWords)
            ++start[w + 1];
        postings += part.rowWords.size();
    }
    for (size_t w = 0; w < words.size(); ++w)
        start[w + 1] += start[w];
    index->m_postings.resize(postings);
    // A moving copy of the starts, so that m_postingStart itself stays as it is. Rows are visited
    // in slot order, which leaves each word's slots ascending.
    std::vector<quint32> fill(start.begin(), start.end() - 1);
    for (const RowsPart& part : parts) {
        for (size_t r = 0; r + 1 < part.rowStart.size(); ++r) {
            const quint32 slot = quint32(part.begin + qsizetype(r));
            for (quint32 k = part.rowStart[r]; k < part.rowStart[r + 1]; ++k)
                index->m_postings[fill[part.rowWords[k]]++] = slot;
        }
    }
    return index;
}

// Matching is exact by case, so `piece` must be in the same search form as the indexed fields.
// Without `within`, the ids come out ascending.
std::vector<quint32> LibraryWordIndex::wordsContaining(QStringView piece, const std::vector<quint32>* within) const
{
    std::vector<quint32> out;
    const QStringMatcher matcher(piece.data(), piece.size(), Qt::CaseSensitive);
    // Only a word with every letter of the piece can contain it.
    const Letters need = lettersOf(piece);
    const auto take = [&](quint32 w) {
        const Letters& has = m_wordLetters[w];
        if ((has[0] & need[0]) == need[0] && (has[1] & need[1]) == need[1] && matcher.indexIn(word(w)) >= 0)
            out.push_back(w);
    };
    if (within) {
        for (quint32 w : *within)
            take(w);
        return out;
    }
    // With no tracked letter in the piece, the letter test would let every word through, so the
    // arena is searched instead.
    if (need[0] || need[1]) {
        for (quint32 w = 0; w < quint32(m_wordLetters.size()); ++w)
            take(w);
        return out;
    }
    // One pass over all words; the null after each word keeps a match inside it.
    const QStringView arena(m_arena);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = matcher.indexIn(arena, from);
        if (at < 0)
            break;
        // The first start beyond the match belongs to the following word, so the match lies in the
        // word before it. With starts {0, 3, 5}, a match at 3 finds 5 and gives word 1. Going on
        // from that start reports a word once, however often it holds the piece.
        const auto next = std::upper_bound(m_wordStart.cbegin(), m_wordStart.cend(), quint32(at));
        const quint32 w = quint32(next - m_wordStart.cbegin() - 1);
        out.push_back(w);
        from = *next;
    }
    return out;
}

void LibraryWordIndex::mark(const std::vector<quint32>& words, std::vector<quint32>& marks, quint32 stamp,
                            quint32 require) const
{
    for (quint32 w : words) {
        for (quint32 k = m_postingStart[w]; k < m_postingStart[w + 1]; ++k) {
            quint32& m = marks[m_postings[k]];
            // Chained calls intersect: stamp 1 for the first piece's words, then stamp 2 requiring
            // 1 for the second's, leaves 2 only on slots holding both. A slot reached through
            // several words is simply stamped again or passed over.
            if (require == 0 || m == require)
                m = stamp;
        }
    }
}

} // namespace kestrum
