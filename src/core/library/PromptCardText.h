#pragma once

#include "core/settings/AppLanguage.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace kestrum {

// The texts a prompt card derives from its prompt. Lengths are counted in
// user-perceived characters (grapheme clusters), so an emoji or a letter with
// a combining accent counts once and is never cut in half.
namespace PromptCardText {

// User-perceived characters in the text.
qsizetype characterCount(const QString& text);
// The first `count` user-perceived characters (the whole text when shorter).
QString leftCharacters(const QString& text, qsizetype count);

// The compact preview: no text gives ""; fewer than 268 characters are
// shown whole, longer texts as their first 266 characters and "…".
QString textPreview(const std::optional<QString>& loadedText);
// The comfortable preview: the same with 301 and 299.
QString comfortableTextPreviewValue(const std::optional<QString>& loadedText);

// Base size of the compact preview: 16 when the whole text has fewer than
// 100 characters, else 13. The whole text decides, not its preview.
int compactPreviewBaseSize(const QString& loadedText);

// The prompt's source application as shown: the stored name, except the
// store's placeholder "Unknown", which shows as the text of "unknownSource".
QString sourceName(const QString& sourceApp, AppLanguage language);

// "CATEGORY: Code": the label of "categoryLabel" in upper case, ": ", and the
// category's display name as the table gives it.
QString categoryHeader(const QString& category, AppLanguage language);

// The date of a moment, as the cards show it: the locale's long date without
// the weekday and with the month abbreviated ("Jun 3, 2019" in American
// English), in local time.
QString dateText(const QDateTime& moment, const QLocale& locale = QLocale());

// "Rating: 3", the tooltip of the n-th star.
QString starToolTip(int n, AppLanguage language);
// "3 / 5", what assistive technology reads for a rating.
QString ratingAccessibilityValue(qint64 rating);

} // namespace PromptCardText

} // namespace kestrum
