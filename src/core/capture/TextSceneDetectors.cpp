/*
 * Judges from words, symbols and addresses in recognised text whether it shows a chat, code, a
 * document or a web page, and fills in a scene when it does. The four tests share no state and do
 * not consult each other, so one text can pass several of them and the choice is left to the
 * caller. A scene always gets its kind, but its title may be absent.
 */
#include "TextSceneDetectors.h"

#include "SceneText.h"

namespace kestrum {

std::optional<ScreenshotSceneInfo> TextSceneDetectors::chatScene(const QString& text)
{
    static const ScreenTextPattern apps(QStringLiteral(
        "\\b(chatgpt|claude|gemini|telegram|whatsapp|viber|signal|discord|slack|messenger|wechat)\\b"));
    static const ScreenTextPattern chatWords(QString::fromUtf8(
        "\\b(чат|переписка|диалог|сообщение|сообщения|ответить|chat|message|messages|conversation|reply)\\b"));

    const std::optional<QString> title = apps.firstMatch(text);
    // A name is enough by itself. Without one, a lone "reply" is too weak, and a pass on two chat
    // words leaves the title empty.
    if (!title && chatWords.count(text) < 2)
        return std::nullopt;
    ScreenshotSceneInfo scene;
    scene.kind = ScreenshotSceneKind::chat;
    scene.title = title;
    return scene;
}

std::optional<ScreenshotSceneInfo> TextSceneDetectors::codeScene(const QString& text)
{
    static const ScreenTextPattern symbolPattern(QStringLiteral("[{};]"));
    static const ScreenTextPattern wordPattern(QStringLiteral(
        "\\b(function|func|class|struct|enum|protocol|extension|import|var|let|const|def|void|"
        "async|await|catch|throw|nil|null|true|false|print|constructor|super)\\b"));

    const int symbols = symbolPattern.count(text);
    const int words = wordPattern.count(text);
    // Three symbols or two keywords suffice alone; weaker signs must combine. "let f = { y }" has
    // two symbols and one keyword and passes, while "{ y }" has only the symbols and does not.
    const bool isCode = symbols > 2 || words > 1 || (symbols > 1 && words > 0);
    if (!isCode)
        return std::nullopt;
    ScreenshotSceneInfo scene;
    scene.kind = ScreenshotSceneKind::code;
    scene.title = SceneText::trimmed(SceneText::firstMeaningfulLine(text), 60);
    return scene;
}

std::optional<ScreenshotSceneInfo> TextSceneDetectors::documentScene(const QString& text)
{
    static const ScreenTextPattern markPattern(QString::fromUtf8(
        "\\b(pdf|doc|документ|документы|договор|отчёт|отчет|резюме|инвойс|invoice|contract)\\b"
        "|(?:page|стр|страница|seite)\\s*\\d+"));
    static const ScreenTextPattern pagePattern(QString::fromUtf8(
        "\\b(страница|страницы|page|pages|seite|seiten)\\b"));

    const int marks = markPattern.count(text);
    const int pages = pagePattern.count(text);
    // A page word with its number is already a mark, so "page 3" is enough, while a bare "page"
    // must occur twice.
    if (marks < 1 && pages < 2)
        return std::nullopt;
    ScreenshotSceneInfo scene;
    scene.kind = ScreenshotSceneKind::document;
    scene.title = SceneText::trimmed(SceneText::firstMeaningfulLine(text), 90);
    return scene;
}

std::optional<ScreenshotSceneInfo> TextSceneDetectors::webScene(const QString& text)
{
    static const ScreenTextPattern prefixPattern(QStringLiteral("^(https?://|www\\.)"));

    const std::optional<QString> address = SceneText::addressPattern().firstMatch(text);
    if (!address)
        return std::nullopt;
    const QString site = prefixPattern.removeAll(*address);

    std::optional<QString> titleLine;
    for (const QString& line : SceneText::meaningfulLines(text)) {
        // Lines that show an address are passed over, since the site is already the detail;
        // titleLine stays unset when no other line is left.
        if (!line.contains(QStringLiteral("http"), Qt::CaseInsensitive)
            && !line.contains(site, Qt::CaseInsensitive)) {
            titleLine = line;
            break;
        }
    }
    ScreenshotSceneInfo scene;
    scene.kind = ScreenshotSceneKind::web;
    scene.title = SceneText::trimmed(titleLine, 90);
    scene.detail = site;
    return scene;
}

} // namespace kestrum
