/*
 * Turns a text into a language tag in three steps: convert to UTF-8 and cap the length, let CLD2
 * guess, then map the guess to a tag. A failure at any step gives nothing rather than a default
 * language.
 */
#include "Cld2LanguageRecognizer.h"

// The CLD2 headers rely on <cstdio> being included before them.
#include <cstdio>
#include <cstring>
#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

namespace kestrum {

namespace {

constexpr qsizetype kMaxBytes = 256 * 1024;

// Cuts at a UTF-8 sequence boundary at or below `limit`.
qsizetype utf8Prefix(const QByteArray& bytes, qsizetype limit)
{
    // Past this check `limit` is a valid index, so reading bytes[end] below stays in range.
    if (bytes.size() <= limit)
        return bytes.size();
    qsizetype end = limit;
    // Steps back over continuation bytes (10xxxxxx). With a three-byte character at 3 to 5 and
    // limit 4, end moves to 3 and the whole character is left out.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

std::optional<QString> Cld2LanguageRecognizer::dominantLanguage(const QString& text) const
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    const int length = int(utf8Prefix(utf8, kMaxBytes));

    bool reliable = false;
    CLD2::Language top3[3];
    int percent3[3];
    int textBytes = 0;
    const CLD2::Language language = CLD2::DetectLanguageSummary(
        utf8.constData(), length, /*is_plain_text=*/true, top3, percent3, &textBytes, &reliable);
    if (!reliable || language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE)
        return std::nullopt;

    // These need fixed tags because CLD2's own codes differ, such as "iw" for Hebrew.
    switch (language) {
    case CLD2::CHINESE:
        return QStringLiteral("zh-Hans");
    case CLD2::CHINESE_T:
        return QStringLiteral("zh-Hant");
    case CLD2::HEBREW:
        return QStringLiteral("he");
    default:
        break;
    }
    const char* code = CLD2::LanguageCode(language);
    if (code == nullptr || *code == '\0' || std::strcmp(code, "un") == 0)
        return std::nullopt;
    return QString::fromLatin1(code);
}

} // namespace kestrum
