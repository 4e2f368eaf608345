/*
 * Recognises a video player or streaming page from its text and picks a title and a time detail
 * for it. mediaScene gathers time stamps, media words and a progress pair, accepts or rejects on
 * their combination, and only then looks for a title line and notes whether it is a confident one.
 * isExplicitMedia goes by times alone: one long stamp is enough there, where mediaScene also wants
 * a second stamp or a media word.
 */
#include "MediaSceneDetector.h"

#include "SceneText.h"

namespace kestrum {

namespace {

const ScreenTextPattern& progressPattern()
{
    static const ScreenTextPattern pattern(QString::fromUtf8(
        "[0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?\\s*[/–—]\\s*[0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?"));
    return pattern;
}

// Matches stamps with an hours part, "01:02:03", or a leading zero, "07:45"; "12:30" is not a long
// stamp.
const ScreenTextPattern& longStampPattern()
{
    static const ScreenTextPattern pattern(QStringLiteral("[0-9]{2}:[0-9]{2}:[0-9]{2}|0[0-9]:[0-9]{2}"));
    return pattern;
}

const ScreenTextPattern& episodePattern()
{
    static const ScreenTextPattern pattern(QStringLiteral("\\bS[0-9]{1,2}E[0-9]{1,2}\\b"));
    return pattern;
}

const ScreenTextPattern& mediaWordPattern()
{
    // The word bounds matter for the short entries: without them "ver" would be found inside
    // "server".
    static const ScreenTextPattern pattern(QString::fromUtf8(
        "\\b(серия|серии|сериал|сериала|сезон|сезона|эпизод|эпизода|выпуск|смотреть|смотрим|"
        "воспроизведение|воспроизвести|плеер|пауза|продолжить|субтитры|трейлер|стрим|трансляция|"
        "episode|season|series|watch|watching|playback|player|pause|subtitles|trailer|stream|"
        "streaming|netflix|youtube|folge|staffel|serie|schauen|wiedergabe|untertitel|stream|"
        "netflix|youtube|épisode|saison|série|regarder|lecture|lecteur|pause|sous-titre|"
        "bande-annonce|stream|netflix|youtube|episodio|temporada|serie|ver|reproducción|"
        "reproductor|pausa|subtítulos|tráiler|stream|netflix|youtube|episodio|stagione|serie|"
        "guardare|riproduzione|lettore|pausa|sottotitoli|streaming|netflix|youtube|4k|hd|fhd|"
        "uhd|hdr|1080p|720p|2160p)\\b"));
    return pattern;
}

bool hasLongStamp(const QStringList& stamps)
{
    for (const QString& stamp : stamps) {
        if (longStampPattern().hasMatch(stamp))
            return true;
    }
    return false;
}

} // namespace

std::optional<ScreenshotSceneInfo> MediaSceneDetector::mediaScene(const QString& text)
{
    const QStringList stamps = SceneText::timePattern().matches(text);
    const int words = mediaWordPattern().count(text);
    const std::optional<QString> progress = progressPattern().firstMatch(text);
    const bool longStamp = hasLongStamp(stamps);

    const qsizetype stampCount = stamps.size();
    // A progress pair such as "1:05 / 12:30" or two media words suffice alone. Two stamps need a
    // word or a long stamp beside them, and a single stamp needs a word: "10:15" and "10:40" by
    // themselves are rejected, with "pause" they are accepted.
    const bool isPlayer = progress.has_value() || (stampCount >= 2 && (words >= 1 || longStamp))
        || (stampCount == 1 && words >= 1) || words >= 2;
    if (!isPlayer)
        return std::nullopt;

    const QStringList lines = SceneText::meaningfulLines(text);
    std::optional<QString> titleLine;
    bool fromEpisodeCode = false;
    const QStringList codes = episodePattern().matches(text);
    if (!codes.isEmpty()) {
        const QString& code = codes.first();
        const int codeLength = SceneText::graphemeCount(code);
        for (const QString& line : lines) {
            // The line must hold more than the code: "S01E05" alone is passed over, "Pilot S01E05"
            // is taken. If no line qualifies, the first meaningful line serves as the title.
            if (line.contains(code, Qt::CaseInsensitive) && SceneText::graphemeCount(line) > codeLength) {
                titleLine = line;
                fromEpisodeCode = true;
                break;
            }
        }
    }
    if (!titleLine && !lines.isEmpty())
        titleLine = lines.first();

    ScreenshotSceneInfo scene;
    scene.kind = ScreenshotSceneKind::media;
    scene.title = SceneText::trimmed(titleLine, 90);
    // An episode code vouches for its line. A title taken from the first line is a guess,
    // confident only if it does not look like a player control or setting.
    if (fromEpisodeCode)
        scene.titleConfident = true;
    else if (scene.title)
        scene.titleConfident = !isTechnicalTitle(*scene.title);
    else
        scene.titleConfident = false;

    // The pair found in the text comes first; otherwise the first two stamps are joined in the
    // same style, "00:12" and "45:00" giving "00:12 / 45:00". A scene accepted on words alone gets
    // no detail here.
    if (progress)
        scene.detail = *progress;
    else if (stampCount >= 2)
        scene.detail = stamps.at(0) + QStringLiteral(" / ") + stamps.at(1);
    else if (stampCount == 1)
        scene.detail = stamps.first();
    return scene;
}

bool MediaSceneDetector::isExplicitMedia(const QString& text)
{
    if (progressPattern().hasMatch(text))
        return true;
    return hasLongStamp(SceneText::timePattern().matches(text));
}

bool MediaSceneDetector::isTechnicalTitle(const QString& title)
{
    static const ScreenTextPattern technical(QString::fromUtf8("^[a-zа-яё]{1,4}[0-9]{1,3}\\s*[:\\-–—]"));
    static const ScreenTextPattern controlWord(QString::fromUtf8(
        "^(hevc|codec|1080p|720p|2160p|4k|uhd|hdr|dolby|auto|off|on|play|pause|пауза|subs|"
        "настройки|субтитры|subtitles|подписи|quality|качество)$"));
    // Only the start has to fit here, so "h264: main" is technical whatever follows the colon.
    // Control words must be the whole title: "pause" is technical, "play it again" is not.
    if (technical.matchesAtStart(title))
        return true;
    return SceneText::graphemeCount(title) <= 10 && controlWord.matchesWhole(title);
}

} // namespace kestrum
