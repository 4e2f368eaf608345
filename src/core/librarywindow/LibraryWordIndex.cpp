#include "LibraryWordIndex.h"

#include <QStringMatcher>
#include <algorithm>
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

std::u16string_view viewOf(QStringView s)
{
    return {reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())};
}

} // namespace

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

std::shared_ptr<const LibraryWordIndex> LibraryWordIndex::build(const QList<LibraryRecord>& records,
                                                                const LibrarySearchTexts& texts,
                                                                const std::atomic<bool>* cancel)
{
    auto index = std::make_shared<LibraryWordIndex>();
    // Views into the rows and texts, which outlive the build.
    std::unordered_map<std::u16string_view, quint32> ids;
    std::vector<std::u16string_view> words;
    std::vector<quint32> rowStart;
    std::vector<quint32> rowWords;
    rowStart.reserve(size_t(records.size()) + 1);
    index->m_ids.reserve(size_t(records.size()));
    std::vector<quint32> row;
    const auto add = [&](QStringView w) {
        const auto [it, inserted] = ids.try_emplace(viewOf(w), quint32(words.size()));
        if (inserted)
            words.push_back(it->first);
        row.push_back(it->second);
    };
    std::vector<QString>& fields = index->m_fields;
    index->m_fieldsStart.reserve(size_t(records.size()) + 1);
    const auto field = [&](const QString& text) {
        eachWord(text, add);
        fields.push_back(text);
    };
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (cancel && (i & 1023) == 0 && cancel->load())
            return nullptr;
        const LibraryRecord& r = records[i];
        row.clear();
        index->m_fieldsStart.push_back(quint32(fields.size()));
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
        std::sort(row.begin(), row.end());
        row.erase(std::unique(row.begin(), row.end()), row.end());
        rowStart.push_back(quint32(rowWords.size()));
        rowWords.insert(rowWords.end(), row.begin(), row.end());
        index->m_ids.push_back(r.id);
    }
    rowStart.push_back(quint32(rowWords.size()));
    index->m_fieldsStart.push_back(quint32(fields.size()));
    fields.shrink_to_fit();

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
    start.assign(words.size() + 1, 0);
    for (quint32 w : rowWords)
        ++start[w + 1];
    for (size_t w = 0; w < words.size(); ++w)
        start[w + 1] += start[w];
    index->m_postings.resize(rowWords.size());
    std::vector<quint32> fill(start.begin(), start.end() - 1);
    for (size_t slot = 0; slot + 1 < rowStart.size(); ++slot) {
        for (quint32 k = rowStart[slot]; k < rowStart[slot + 1]; ++k)
            index->m_postings[fill[rowWords[k]]++] = quint32(slot);
    }
    return index;
}

std::vector<quint32> LibraryWordIndex::wordsContaining(QStringView piece, const std::vector<quint32>* within) const
{
    std::vector<quint32> out;
    const QStringMatcher matcher(piece.data(), piece.size(), Qt::CaseSensitive);
    if (within) {
        for (quint32 w : *within) {
            if (matcher.indexIn(word(w)) >= 0)
                out.push_back(w);
        }
        return out;
    }
    // One pass over all words; the null after each word keeps a match inside it.
    const QStringView arena(m_arena);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = matcher.indexIn(arena, from);
        if (at < 0)
            break;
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
            if (require == 0 || m == require)
                m = stamp;
        }
    }
}

} // namespace kestrum
