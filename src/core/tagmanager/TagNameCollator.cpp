/*
 * Orders tag names through one ICU collator, set up in the constructor and shared by the pairwise
 * comparison and the sort keys. Where there is no collator, both fall back to Qt text with letter
 * case ignored, so callers get an order either way.
 */
#include "TagNameCollator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

namespace kestrum {
namespace {

icu::UnicodeString unicode(const QString& text)
{
    // Copies the UTF-16 units, so the result does not depend on `text` staying alive.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

} // namespace

TagNameCollator::TagNameCollator(const QString& languageCode, bool numeric)
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator.reset(icu::Collator::createInstance(icu::Locale(languageCode.toLatin1().constData()), status));
    if (U_FAILURE(status) || !m_collator) {
        // ICU calls return at once when handed a failed status, so it is cleared before the root
        // locale is tried.
        status = U_ZERO_ERROR;
        m_collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (!m_collator)
        return;
    // Secondary strength: accents count, letter case does not.
    m_collator->setStrength(icu::Collator::SECONDARY);
    status = U_ZERO_ERROR;
    m_collator->setAttribute(UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, status);
}

TagNameCollator::~TagNameCollator() = default;

int TagNameCollator::compare(const QString& a, const QString& b) const
{
    if (!m_collator)
        return QString::compare(a, b, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = m_collator->compare(unicode(a), unicode(b), status);
    if (U_FAILURE(status))
        return QString::compare(a, b, Qt::CaseInsensitive);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

QByteArray TagNameCollator::sortKey(const QString& text) const
{
    if (!m_collator)
        return text.toLower().toUtf8();
    const icu::UnicodeString s = unicode(text);
    QByteArray key(64, Qt::Uninitialized);
    int32_t needed = m_collator->getSortKey(s, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    // ICU returns the full length the key needs even when the buffer is too small: a key of 90
    // bytes overruns the first 64, and the second call writes it whole.
    if (needed > key.size()) {
        key.resize(needed);
        needed = m_collator->getSortKey(s, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    }
    // Cuts the uninitialized tail, which would otherwise take part in comparisons.
    key.resize(qMax(0, needed));
    return key;
}

} // namespace kestrum
