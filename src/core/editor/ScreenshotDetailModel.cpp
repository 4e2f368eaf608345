/*
 * Maps a screenshot annotation to what the detail view displays: heading, symbol, rows and the
 * choice of visible blocks. The functions are static and keep no state; most switch on the scene
 * kind, and labels come from L10n in the language passed in. The image and other kinds have no
 * scene block, so they get an empty heading, no rows from their fields and a general symbol.
 */
#include "ScreenshotDetailModel.h"

#include "core/l10n/L10n.h"

#include <QRegularExpression>

namespace kestrum {

namespace {

QString t(const char* key, AppLanguage language)
{
    return L10n::text(QString::fromLatin1(key), language);
}

} // namespace

QString ScreenshotDetailModel::sourceName(const QString& sourceApp, AppLanguage language)
{
    return sourceApp == QLatin1String("Unknown") ? t("unknownSource", language) : sourceApp;
}

bool ScreenshotDetailModel::looksLikeEpisode(const QString& title)
{
    // Case-sensitive; \b over ASCII word characters only.
    static const QRegularExpression episode(QStringLiteral(R"((?<![A-Za-z0-9_])S[0-9]{1,2}E[0-9]{1,2}(?![A-Za-z0-9_]))"));
    // The lookarounds demand that no ASCII letter, digit or underscore touches the match. "Show
    // S01E05" passes; "s01e05", "XS01E05" and "S1E123" do not, the last because a third digit
    // follows.
    return episode.match(title).hasMatch();
}

QString ScreenshotDetailModel::sceneHeading(ScreenshotSceneKind kind, std::optional<qint64> count,
                                            AppLanguage language)
{
    switch (kind) {
    case ScreenshotSceneKind::media: return t("annSceneMedia", language);
    case ScreenshotSceneKind::web: return t("annSceneWeb", language);
    case ScreenshotSceneKind::chat: return t("annSceneChat", language);
    case ScreenshotSceneKind::comments: {
        QString heading = t("annSceneComments", language);
        // Only comments carry a number: a count of 12 adds a middle dot and "12" to the heading,
        // while a missing count or one below 1 leaves the plain heading.
        if (count && *count >= 1)
            heading += QStringLiteral(" \u00B7 ") + QString::number(*count);
        return heading;
    }
    case ScreenshotSceneKind::code: return t("annSceneCode", language);
    case ScreenshotSceneKind::document: return t("annSceneDocument", language);
    case ScreenshotSceneKind::image:
    case ScreenshotSceneKind::other: break;
    }
    return {};
}

QString ScreenshotDetailModel::sceneSymbol(ScreenshotSceneKind kind)
{
    switch (kind) {
    case ScreenshotSceneKind::media: return QStringLiteral("play.rectangle.fill");
    case ScreenshotSceneKind::web: return QStringLiteral("safari.fill");
    case ScreenshotSceneKind::chat: return QStringLiteral("bubble.left.fill");
    case ScreenshotSceneKind::comments: return QStringLiteral("bubble.left.and.bubble.right");
    case ScreenshotSceneKind::code: return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case ScreenshotSceneKind::document: return QStringLiteral("doc.text.fill");
    case ScreenshotSceneKind::image:
    case ScreenshotSceneKind::other: break;
    }
    return QStringLiteral("square.grid.2x2.fill");
}

QList<ScreenshotDetailModel::Row> ScreenshotDetailModel::sceneRows(const ScreenshotSceneInfo& scene,
                                                                  AppLanguage language)
{
    QList<Row> rows;
    // An empty list counts as no rows and falls through to the fields. Rows the scene brings along
    // are taken over with their labels as they are, without a lookup in L10n.
    if (scene.rows && !scene.rows->isEmpty()) {
        for (const ScreenshotSceneRow& row : *scene.rows)
            rows.append({row.label, row.value});
        return rows;
    }
    // Leaves out a row whose field is absent; a field that is present but empty still gives one.
    const auto add = [&](const char* key, const std::optional<QString>& value) {
        if (value)
            rows.append({t(key, language), *value});
    };
    switch (scene.kind) {
    case ScreenshotSceneKind::media:
        // The title picks its own label: "S02E03" is listed as an episode, any title without such
        // a mark as a title. The test for presence comes first because looksLikeEpisode needs a
        // string.
        add(scene.title && looksLikeEpisode(*scene.title) ? "annRowEpisode" : "annRowTitle", scene.title);
        add("annRowPosition", scene.detail);
        break;
    case ScreenshotSceneKind::web:
        add("annRowSite", scene.detail);
        add("annRowTitle", scene.title);
        break;
    case ScreenshotSceneKind::chat: add("annRowService", scene.title); break;
    case ScreenshotSceneKind::code: add("annRowFragment", scene.title); break;
    case ScreenshotSceneKind::document: add("annRowTitle", scene.title); break;
    case ScreenshotSceneKind::comments:
    case ScreenshotSceneKind::image:
    case ScreenshotSceneKind::other: break;
    }
    return rows;
}

// Keep in step with sceneHeading: the two kinds excluded here are those for which it returns an
// empty heading.
bool ScreenshotDetailModel::showsSceneBlock(const ScreenshotAnnotation& annotation)
{
    return annotation.scene && annotation.scene->kind != ScreenshotSceneKind::image
           && annotation.scene->kind != ScreenshotSceneKind::other;
}

bool ScreenshotDetailModel::showsRecognizedText(const ScreenshotAnnotation& annotation)
{
    if (!annotation.scene || !annotation.ocrText || annotation.ocrText->isEmpty())
        return false;
    // Independent of the scene block: the other kind has no block but does show its text, while
    // media and web have a block and no text. A kind added later stays hidden until it is listed
    // here.
    switch (annotation.scene->kind) {
    case ScreenshotSceneKind::comments:
    case ScreenshotSceneKind::other:
    case ScreenshotSceneKind::document:
    case ScreenshotSceneKind::chat:
    case ScreenshotSceneKind::code: return true;
    default: return false;
    }
}

} // namespace kestrum
