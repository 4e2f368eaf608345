/*
 * Asks ICU for a language's name in the interface language and falls back to the given code
 * whenever ICU fails or has no real name for it.
 */
#include "LanguageDisplayName.h"

#include <unicode/udisplaycontext.h>
#include <unicode/uldnames.h>
#include <unicode/uloc.h>

#include <memory>

namespace kestrum {

QString languageDisplayName(const QString& code, AppLanguage language)
{
    const QByteArray display = rawValue(language).toLatin1();
    QByteArray icuId = code.toLatin1();
    // ICU locale ids use underscores: "zh-Hans" becomes "zh_Hans".
    icuId.replace('-', '_');

    UErrorCode status = U_ZERO_ERROR;
    UDisplayContext contexts[] = {UDISPCTX_STANDARD_NAMES, UDISPCTX_CAPITALIZATION_FOR_UI_LIST_OR_MENU};
    std::unique_ptr<ULocaleDisplayNames, decltype(&uldn_close)> names(
        uldn_openForContext(display.constData(), contexts, 2, &status), &uldn_close);
    if (U_FAILURE(status) || !names)
        return code;

    UChar buffer[128];
    status = U_ZERO_ERROR;
    // A name too long for the buffer sets a failure status, so the code is returned instead of a
    // cut-off name.
    const int32_t length = uldn_localeDisplayName(names.get(), icuId.constData(), buffer, 128, &status);
    // ICU answers an unknown code with the code itself.
    if (U_FAILURE(status) || length <= 0 || status == U_USING_DEFAULT_WARNING)
        return code;
    const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
    // The comparison uses the converted id, since that is what ICU echoes back.
    return name.compare(QString::fromLatin1(icuId), Qt::CaseInsensitive) == 0 ? code : name;
}

} // namespace kestrum
