/*
 * Fixes the JSON form of a scene: the raw names of its kinds, which fields are written, and which
 * input is refused. Scenes are built in code or parsed from literals, then compared as whole
 * values. A missing or null optional field reads as unset, but a field of the wrong type makes the
 * whole scene fail.
 */
#include "core/capture/ScreenshotSceneInfo.h"

#include "ScenePrinters.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Text that is not valid JSON yields an empty object here, which then fails for lack of a kind.
std::optional<ScreenshotSceneInfo> parse(const char* json)
{
    return ScreenshotSceneInfo::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

TEST(ScreenshotSceneKind, RawValuesInOrder)
{
    QStringList raw;
    for (ScreenshotSceneKind kind : allScreenshotSceneKinds()) {
        raw << rawValue(kind);
        // Each name must lead back to its own kind, so two kinds cannot share one. Matching is
        // case-sensitive, as "Media" shows below.
        EXPECT_EQ(screenshotSceneKindFromRaw(rawValue(kind)), kind);
    }
    EXPECT_EQ(raw, QStringList({"media", "web", "chat", "comments", "code", "document", "image", "other"}));
    EXPECT_FALSE(screenshotSceneKindFromRaw("Media").has_value());
    EXPECT_FALSE(screenshotSceneKindFromRaw("video").has_value());
}

TEST(ScreenshotSceneInfo, FullSceneRoundTrips)
{
    ScreenshotSceneInfo scene;
    scene.kind = ScreenshotSceneKind::comments;
    scene.title = QString::fromUtf8("Заголовок");
    scene.detail = QString("1:23 / 45:07");
    scene.rows = QList<ScreenshotSceneRow>{{"Anna", "13/03/2023 — thanks"}, {QString::fromUtf8("—"), "x"}};
    scene.count = 7;
    // A set false differs from an unset value and has to be written out, not dropped as a default.
    scene.titleConfident = false;

    const QJsonObject json = scene.toJson();
    EXPECT_EQ(json.value("kind").toString(), QString("comments"));
    EXPECT_EQ(json.value("count").toInteger(), 7);
    EXPECT_TRUE(json.value("titleConfident").isBool());
    // Goes through real bytes instead of handing the object straight back, so number and boolean
    // types must survive the text form.
    const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
    EXPECT_EQ(ScreenshotSceneInfo::fromJson(QJsonDocument::fromJson(text).object()), scene);
}

TEST(ScreenshotSceneInfo, AbsentFieldsAreNotWritten)
{
    const ScreenshotSceneInfo scene{ScreenshotSceneKind::other, {}, {}, {}, {}, {}};
    EXPECT_EQ(QJsonDocument(scene.toJson()).toJson(QJsonDocument::Compact), QByteArray(R"({"kind":"other"})"));
    EXPECT_EQ(parse(R"({"kind":"other"})"), scene);
    // Null reads as absent; unknown keys are ignored.
    EXPECT_EQ(parse(R"({"kind":"other","title":null,"rows":null,"count":null,"extra":[1]})"), scene);
}

TEST(ScreenshotSceneInfo, MalformedScenesDoNotDecode)
{
    // Nothing is converted or skipped: one row without a value fails the scene, and a single row
    // object does not stand in for an array.
    const char* bad[] = {
        R"({"kind":"video"})",                        // not one of the eight
        R"({"title":"x"})",                           // no kind
        R"({"kind":null})",
        R"({"kind":"web","title":5})",
        R"({"kind":"web","count":"3"})",
        R"({"kind":"web","count":2.5})",
        R"({"kind":"web","titleConfident":"yes"})",
        R"({"kind":"comments","rows":[{"label":"a"}]})",  // row without value
        R"({"kind":"comments","rows":{"label":"a","value":"b"}})",
    };
    for (const char* json : bad)
        EXPECT_FALSE(parse(json).has_value()) << json;
    // A bare string is refused even though "other" is a valid kind name; the scene has to be an
    // object.
    EXPECT_FALSE(ScreenshotSceneInfo::fromJson(QJsonValue(QString("other"))).has_value());
}
