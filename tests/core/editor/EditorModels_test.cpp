/*
 * Tests the editor's category suggestions and typed categories, the name and bytes of an exported
 * JPEG, and the rows, headings and visible blocks derived from a screenshot annotation. The
 * functions are called directly on values, so the state involved is the lists passed in and the
 * files in a temporary directory. Many cases sit in tables that pair an input with its expected
 * result. Labels are compared with the localized text for their key, so rewording a translation
 * doesn't break a test.
 */
#include "core/editor/EditorCategories.h"
#include "core/editor/PhotoExport.h"
#include "core/editor/ScreenshotDetailModel.h"
#include "core/l10n/L10n.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kestrum {
namespace {

// Without a kind the scene itself stays unset, which is a different case from a scene of kind
// other.
ScreenshotAnnotation annotationWith(const QString& key, std::optional<ScreenshotSceneKind> kind)
{
    ScreenshotAnnotation a;
    a.categoryKey = key;
    if (kind) {
        ScreenshotSceneInfo scene;
        scene.kind = *kind;
        a.scene = scene;
    }
    return a;
}

TEST(EditorCategories, SuggestionsTable)
{
    // The match is case-sensitive, so "some CODE" gives code only if suggestions folds the text
    // before calling this.
    const auto categorize = [](const QString& folded) -> std::optional<QString> {
        if (folded.contains("code"))
            return QStringLiteral("code");
        return std::nullopt;
    };
    using K = ScreenshotSceneKind;
    struct Case {
        const char* name;
        std::optional<ScreenshotAnnotation> annotation;
        std::optional<QString> ocr;
        QStringList expected;
    };
    // The annotation's own category leads and no name appears twice: in chatAddsGeneral both the
    // annotation and the text give code, listed once. Text of blanks still counts as text and
    // falls back to general, while empty text gives no suggestion.
    const Case cases[] = {
        {"dedupe", annotationWith("image_video", K::image), QString("some CODE"), {"image_video", "code"}},
        {"media", annotationWith("web", K::media), std::nullopt, {"web", "video"}},
        {"chatAddsGeneral", annotationWith("code", K::chat), QString("code"), {"code", "general"}},
        {"noMatchIsGeneral", std::nullopt, QString("nothing"), {"general"}},
        {"whitespaceCounts", std::nullopt, QString("  "), {"general"}},
        {"nothing", std::nullopt, QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorCategories::suggestions(c.annotation, c.ocr, categorize), c.expected) << c.name;
}

TEST(EditorCategories, ToggleAndTypedNames)
{
    QStringList selected{"a", "b"};
    EditorCategories::toggle(selected, "a");
    EXPECT_EQ(selected, QStringList{"b"});
    // A name toggled on goes to the front; one toggled off leaves the rest in order.
    EditorCategories::toggle(selected, "c");
    EXPECT_EQ(selected, (QStringList{"c", "b"}));

    QStringList custom;
    EXPECT_TRUE(EditorCategories::addCustom(custom, " Work "));
    // Names match without regard to case. The call returns true though nothing is added, and the
    // first spelling stays; false is the answer for a blank name.
    EXPECT_TRUE(EditorCategories::addCustom(custom, "work"));
    EXPECT_FALSE(EditorCategories::addCustom(custom, " \n"));
    EXPECT_TRUE(EditorCategories::addCustom(custom, "Home"));
    EXPECT_EQ(custom, (QStringList{"Work", "Home"}));
    EditorCategories::removeCustom(custom, "WORK");
    EXPECT_EQ(custom, QStringList{"Home"});
}

TEST(PhotoExport, SuggestedNames)
{
    // A fixed id lets the fallback name be written out: its first eight hex digits in upper case.
    const QUuid id("{1b2c3d4e-0000-4000-8000-000000000000}");
    // Punctuation is dropped, not replaced, so "a / b" keeps both spaces around the slash. A title
    // with nothing left takes the fallback name. The limit of 60 characters doesn't include the
    // suffix, and letters outside ASCII, underscores and hyphens stay.
    const std::pair<QString, QString> cases[] = {
        {"Hello, world! a / b", "Hello world a  b.jpg"},
        {"?!...", "Kestrum-1B2C3D4E.jpg"},
        {"", "Kestrum-1B2C3D4E.jpg"},
        {QString(80, u'x'), QString(60, u'x') + ".jpg"},
        {"Привет мир_é-1", "Привет мир_é-1.jpg"},
        {"  spaced  ", "spaced.jpg"},
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(PhotoExport::suggestedFileName(title, id), expected) << title.toStdString();
}

TEST(PhotoExport, StoredJpegGoesOutUnchangedElseTheShownPictureIsEncoded)
{
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString stored = dir.filePath("p.jpg");
    // Saved at quality 40, so encoding the picture again at another quality gives other bytes, and
    // the checks below can tell a copy from a new encoding.
    ASSERT_TRUE(picture.save(stored, "JPEG", 40));
    QFile f(stored);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();

    EXPECT_EQ(PhotoExport::bytesToWrite(stored, picture), original);
    // The path names no file, so the picture passed in is encoded instead.
    const std::optional<QByteArray> encoded = PhotoExport::bytesToWrite(dir.filePath("gone.jpg"), picture);
    ASSERT_TRUE(encoded);
    EXPECT_NE(*encoded, original);
    const QImage decoded = QImage::fromData(*encoded, "JPEG");
    // JPEG is lossy, so the size is compared and not the pixels.
    EXPECT_EQ(decoded.size(), picture.size());
    EXPECT_FALSE(PhotoExport::bytesToWrite(std::nullopt, QImage()));

    const QString target = dir.filePath("out.jpg");
    ASSERT_TRUE(PhotoExport::write(target, original));
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), original);
    // A missing folder makes the write fail; it isn't created.
    EXPECT_FALSE(PhotoExport::write(dir.filePath("missing/folder/x.jpg"), original));
}

TEST(ScreenshotDetailModel, SceneRowsByKind)
{
    const auto t = [](const char* key) { return L10n::text(key, AppLanguage::en); };
    using Row = ScreenshotDetailModel::Row;
    ScreenshotSceneInfo media;
    media.kind = ScreenshotSceneKind::media;
    media.title = "Show S02E10 finale";
    media.detail = "12:30";
    EXPECT_EQ(ScreenshotDetailModel::sceneRows(media, AppLanguage::en),
              (QList<Row>{{t("annRowEpisode"), "Show S02E10 finale"}, {t("annRowPosition"), "12:30"}}));
    // The letter directly before S01E02 means it doesn't stand as a word, so the row gets the
    // plain title label.
    media.title = "xS01E02";
    EXPECT_EQ(ScreenshotDetailModel::sceneRows(media, AppLanguage::en)[0].title, t("annRowTitle"));

    ScreenshotSceneInfo web;
    web.kind = ScreenshotSceneKind::web;
    // An empty title that is set still makes a row.
    web.title = "";
    web.detail = "example.org";
    EXPECT_EQ(ScreenshotDetailModel::sceneRows(web, AppLanguage::en),
              (QList<Row>{{t("annRowSite"), "example.org"}, {t("annRowTitle"), ""}}));
    // An empty list of rows counts as none, so the site and title rows remain. A list with
    // entries, as below, replaces them.
    web.rows = QList<ScreenshotSceneRow>{};
    EXPECT_EQ(ScreenshotDetailModel::sceneRows(web, AppLanguage::en).size(), 2);
    web.rows = QList<ScreenshotSceneRow>{{"L", "V"}};
    EXPECT_EQ(ScreenshotDetailModel::sceneRows(web, AppLanguage::en), (QList<Row>{{"L", "V"}}));
}

TEST(ScreenshotDetailModel, EpisodeWordsHeadingsAndBlocks)
{
    // Capital S and E are required, and the season has at most two digits, so S123E4 fails.
    // Brackets and spaces may adjoin the mark, but letters may not.
    const std::pair<QString, bool> episodes[] = {
        {"S01E05", true}, {"a S1E2 b", true}, {"s01e05", false}, {"S123E4", false}, {"xS01E02", false},
        {"S01E05x", false}, {"(S01E05)", true}};
    for (const auto& [title, expected] : episodes)
        EXPECT_EQ(ScreenshotDetailModel::looksLikeEpisode(title), expected) << title.toStdString();

    const QString comments = L10n::text("annSceneComments", AppLanguage::en);
    // A count is added to the comments heading when it is above zero; the code heading ignores the
    // same 3.
    EXPECT_EQ(ScreenshotDetailModel::sceneHeading(ScreenshotSceneKind::comments, 3, AppLanguage::en),
              comments + QStringLiteral(" \u00B7 3"));
    EXPECT_EQ(ScreenshotDetailModel::sceneHeading(ScreenshotSceneKind::comments, 0, AppLanguage::en), comments);
    EXPECT_EQ(ScreenshotDetailModel::sceneHeading(ScreenshotSceneKind::code, 3, AppLanguage::en),
              L10n::text("annSceneCode", AppLanguage::en));
    EXPECT_EQ(ScreenshotDetailModel::sceneHeading(ScreenshotSceneKind::image, 3, AppLanguage::en), QString());

    using K = ScreenshotSceneKind;
    struct Case {
        std::optional<K> kind;
        std::optional<QString> ocr;
        bool scene, text;
    };
    // The two blocks are decided separately. Media and web hide their text, chat shows both, even
    // for blanks, and a missing kind shows neither.
    const Case cases[] = {{K::other, QString("t"), false, true}, {K::image, QString("t"), false, false},
                          {K::media, QString("t"), true, false}, {K::web, QString("t"), true, false},
                          {K::chat, QString("  "), true, true},  {K::code, QString(""), true, false},
                          {std::nullopt, QString("t"), false, false}};
    for (const Case& c : cases) {
        ScreenshotAnnotation a = annotationWith("k", c.kind);
        a.ocrText = c.ocr;
        EXPECT_EQ(ScreenshotDetailModel::showsSceneBlock(a), c.scene);
        EXPECT_EQ(ScreenshotDetailModel::showsRecognizedText(a), c.text);
    }
    // Only the exact spelling "Unknown" is the placeholder; in lower case it is shown as a real
    // name.
    EXPECT_EQ(ScreenshotDetailModel::sourceName("Unknown", AppLanguage::en), L10n::text("unknownSource", AppLanguage::en));
    EXPECT_EQ(ScreenshotDetailModel::sourceName("unknown", AppLanguage::en), QStringLiteral("unknown"));
}

} // namespace
} // namespace kestrum
