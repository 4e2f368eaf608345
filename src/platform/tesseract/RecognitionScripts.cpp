/*
 * Sorts language codes into scripts and tells which script a text is written in. Codes, detected
 * script names and counted characters all end in the same script names, so results of the three
 * routes can be compared; an empty string stands for unknown. group() builds the sets that
 * leading() and others() then split into two parts without overlap.
 */
#include "RecognitionScripts.h"

#include <QHash>

namespace kestrum {

QString RecognitionScripts::scriptOf(const QString& languageCode)
{
    static const QHash<QString, QString> scripts{
        {"en", "Latin"},       {"de", "Latin"},       {"fr", "Latin"},    {"es", "Latin"},
        {"it", "Latin"},       {"pt", "Latin"},       {"ru", "Cyrillic"}, {"uk", "Cyrillic"},
        {"zh-Hans", "Han"},    {"zh-Hant", "Han"},    {"ja", "Japanese"}, {"ko", "Hangul"},
        {"ar", "Arabic"},
    };
    return scripts.value(languageCode);
}

// Several detected names fold into one script, as Hiragana and Katakana do into Japanese. A new
// value here must be spelled as in scriptOf() to match its sets.
QString RecognitionScripts::fromDetected(const QString& detected)
{
    static const QHash<QString, QString> scripts{
        {"Latin", "Latin"},       {"Fraktur", "Latin"},     {"Vietnamese", "Latin"},
        {"Cyrillic", "Cyrillic"}, {"Han", "Han"},           {"Japanese", "Japanese"},
        {"Hiragana", "Japanese"}, {"Katakana", "Japanese"}, {"Korean", "Hangul"},
        {"Hangul", "Hangul"},     {"Arabic", "Arabic"},
    };
    return scripts.value(detected);
}

// Scripts keep the order in which they first appear, and languages their order within a script;
// repeated and unknown codes are dropped. "ru", "de", "en", "de" gives Cyrillic with "ru", then
// Latin with "de", "en".
QList<RecognitionScripts::ScriptSet> RecognitionScripts::group(const QStringList& languages)
{
    QList<ScriptSet> sets;
    for (const QString& code : languages) {
        const QString script = scriptOf(code);
        if (script.isEmpty())
            continue;
        auto it = std::find_if(sets.begin(), sets.end(), [&](const ScriptSet& s) { return s.script == script; });
        if (it == sets.end())
            sets.append(ScriptSet{script, {code}});
        else if (!it->languages.contains(code))
            it->languages.append(code);
    }
    return sets;
}

// The first language, plus English when the set has it further down: "de", "fr", "en" leads with
// "de", "en" and leaves "fr" to others().
QStringList RecognitionScripts::leading(const ScriptSet& set)
{
    QStringList lead;
    if (set.languages.isEmpty())
        return lead;
    lead << set.languages.first();
    if (set.languages.first() != QLatin1String("en") && set.languages.contains(QLatin1String("en")))
        lead << QStringLiteral("en");
    return lead;
}

QStringList RecognitionScripts::others(const ScriptSet& set)
{
    const QStringList lead = leading(set);
    QStringList rest;
    for (const QString& code : set.languages) {
        if (!lead.contains(code))
            rest << code;
    }
    return rest;
}

QString RecognitionScripts::dominantScript(const QStringList& lines)
{
    qsizetype latin = 0, cyrillic = 0, han = 0, kana = 0, hangul = 0, arabic = 0;
    for (const QString& line : lines) {
        // Code points rather than UTF-16 units, so a rare Han character outside the basic plane
        // counts once. Digits and punctuation belong to no counted script.
        for (const char32_t c : line.toUcs4()) {
            switch (QChar::script(c)) {
            case QChar::Script_Latin: ++latin; break;
            case QChar::Script_Cyrillic: ++cyrillic; break;
            case QChar::Script_Han: ++han; break;
            case QChar::Script_Hiragana:
            case QChar::Script_Katakana: ++kana; break;
            case QChar::Script_Hangul: ++hangul; break;
            case QChar::Script_Arabic: ++arabic; break;
            default: break;
            }
        }
    }
    // Japanese text mixes kana with Han; a little kana makes it Japanese.
    const qsizetype japanese = kana > 0 && kana * 5 >= han ? kana + han : kana;
    // Han characters already counted as Japanese must not count again. With 10 kana and 50 Han,
    // Japanese gets 60 and Chinese 0; with 5 kana, Japanese gets 5 and Chinese 50.
    const qsizetype chinese = japanese > kana ? 0 : han;
    const std::pair<qsizetype, const char*> counts[] = {{latin, "Latin"},   {cyrillic, "Cyrillic"},
                                                        {chinese, "Han"},   {japanese, "Japanese"},
                                                        {hangul, "Hangul"}, {arabic, "Arabic"}};
    qsizetype best = 0;
    QString script;
    // On a tie the script listed earlier wins; without any counted letter the result stays empty.
    for (const auto& [count, name] : counts) {
        if (count > best) {
            best = count;
            script = QString::fromLatin1(name);
        }
    }
    return script;
}

} // namespace kestrum
