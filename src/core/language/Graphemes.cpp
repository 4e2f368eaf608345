#include "Graphemes.h"

#include <limits>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace kestrum {

namespace {

// Printable ASCII has one character per code unit; no need to ask ICU.
bool isPlainAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

icu::BreakIterator* characterIterator()
{
    // A break iterator is not safe to share between threads: one per thread.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    return iterator.get();
}

// Walks the boundaries of `text`: gives the number of characters, or the
// code-unit offset after the first `limit` characters when that comes first.
qsizetype walk(const QString& text, qsizetype limit, qsizetype* endOffset)
{
    icu::BreakIterator* it = characterIterator();
    if (!it) {
        if (endOffset)
            *endOffset = qMin(limit, text.size());
        return text.size();
    }
    const icu::UnicodeString alias(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    it->setText(alias);
    qsizetype count = 0;
    int32_t position = it->first();
    while (count < limit) {
        const int32_t next = it->next();
        if (next == icu::BreakIterator::DONE)
            break;
        position = next;
        ++count;
    }
    if (endOffset)
        *endOffset = position;
    // The iterator still refers to `alias`; every walk sets new text first.
    return count;
}

} // namespace

qsizetype Graphemes::count(const QString& text)
{
    if (isPlainAscii(text))
        return text.size();
    return walk(text, std::numeric_limits<qsizetype>::max(), nullptr);
}

QString Graphemes::left(const QString& text, qsizetype n)
{
    if (n <= 0)
        return QString();
    if (isPlainAscii(text))
        return text.left(n);
    qsizetype end = 0;
    walk(text, n, &end);
    return text.left(end);
}

} // namespace kestrum
