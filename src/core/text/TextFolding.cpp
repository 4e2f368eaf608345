#include "TextFolding.h"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace kestrum {

QString TextFolding::fold(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // Plain ASCII has no marks and no special cases: lower-casing it is the
    // whole fold, many times cheaper than the round through ICU.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        QString lower = text;
        for (QChar& c : lower) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        }
        return lower;
    }
    icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    // The root rules: a Turkish or Lithuanian process locale changes nothing.
    s.toLower(icu::Locale::getRoot());

    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());

    icu::UnicodeString decomposed = nfd->normalize(s, status);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        i += U16_LENGTH(c);
    }
    icu::UnicodeString folded = nfc->normalize(bare, status);
    if (U_FAILURE(status))
        return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
    return QString(reinterpret_cast<const QChar*>(folded.getBuffer()), folded.length());
}

} // namespace kestrum
