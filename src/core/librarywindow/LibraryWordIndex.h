#pragma once

#include "LibraryQuery.h"
#include "LibraryRecord.h"

#include <QList>
#include <QString>
#include <QStringMatcher>
#include <QStringView>
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace kestrum {

// The words of every row's searched fields (search forms of title, source,
// tags, file text, recognised text and annotation), each word once, with the
// rows that hold it. A word is a longest run without white space or
// punctuation, so a query without such characters occurs in a field exactly
// when it occurs inside one of the field's words: such a query is answered
// from the words alone, and any other query's words at least narrow the rows
// to test. Built off the main thread; immutable once built. Slot i is the
// i-th row it was built from.
class LibraryWordIndex {
public:
    // Null when `cancel` was set while building. The rows are read in parts
    // of `rowsPerPart` on several threads; the index is the same for any.
    static constexpr qsizetype kRowsPerPart = 8192;
    static std::shared_ptr<const LibraryWordIndex> build(const QList<LibraryRecord>& records,
                                                         const LibrarySearchTexts& texts,
                                                         const std::atomic<bool>* cancel = nullptr,
                                                         qsizetype rowsPerPart = kRowsPerPart);

    static bool isDelimiter(QChar c) { return c.isNull() || c.isSpace() || c.isPunct(); }
    // The runs of `folded` between delimiters.
    static QList<QStringView> pieces(QStringView folded);
    // Whether `folded` is one word: not empty, no delimiter.
    static bool isWord(QStringView folded);

    // The bit of a letter whose rows the index keeps apart (Latin, digits,
    // Cyrillic, Latin-1 letters, in search form), or -1: a query of that one
    // letter is answered without looking at any word.
    static int letterBit(QChar c);
    bool slotHasLetter(qsizetype slot, int bit) const
    {
        return (m_letters[size_t(slot)][size_t(bit) / 64] >> (bit % 64)) & 1u;
    }

    qsizetype slotCount() const { return qsizetype(m_ids.size()); }
    qsizetype wordCount() const { return qsizetype(m_wordStart.size()) - 1; }
    QUuid idAt(qsizetype slot) const { return m_ids[size_t(slot)]; }

    // The words containing `piece` (a word). `within`, when given, holds
    // every word that can contain it (those of a piece it contains).
    std::vector<quint32> wordsContaining(QStringView piece, const std::vector<quint32>* within = nullptr) const;
    // Sets marks[slot] = stamp for each slot holding one of `words` whose mark
    // is `require` (any mark when `require` is 0). `marks` has slotCount() entries.
    void mark(const std::vector<quint32>& words, std::vector<quint32>& marks, quint32 stamp, quint32 require = 0) const;
    // Whether the slot's row had `matcher`'s query (no null in it) in one of
    // its searched fields, as LibraryQuery::matches tests them.
    bool slotContains(qsizetype slot, const QStringMatcher& matcher) const
    {
        const auto begin = m_fields.cbegin() + std::ptrdiff_t(m_fieldsStart[size_t(slot)]);
        const auto end = m_fields.cbegin() + std::ptrdiff_t(m_fieldsStart[size_t(slot) + 1]);
        return std::any_of(begin, end, [&](const QString& field) { return matcher.indexIn(field) >= 0; });
    }

    using Letters = std::array<quint64, 2>;
    static Letters lettersOf(QStringView word);

private:
    QStringView word(quint32 w) const
    {
        return QStringView(m_arena).mid(m_wordStart[w], m_wordStart[w + 1] - m_wordStart[w] - 1);
    }

    QString m_arena; // the words, each followed by a null
    std::vector<quint32> m_wordStart; // one more than the words
    std::vector<Letters> m_wordLetters; // by word
    std::vector<quint32> m_postingStart; // one more than the words
    std::vector<quint32> m_postings; // slots, by word
    std::vector<QUuid> m_ids; // by slot
    std::vector<Letters> m_letters; // by slot: the letters of all its words
    // Every slot's searched fields, shared with the rows and texts it was
    // built from (a copy of them all would double the texts' memory).
    std::vector<QString> m_fields;
    std::vector<quint32> m_fieldsStart; // one more than the slots
};

} // namespace kestrum
