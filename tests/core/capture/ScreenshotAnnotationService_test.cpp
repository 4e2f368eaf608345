/*
 * Tests how an annotation is put together from screen text, a scene and the interface language.
 * makeAnnotation gets its scene from the caller, while generateAnnotation and rebuild work from a
 * prompt and may change its title and category. Most expected sentences are looked up under the
 * same text keys the service is to choose, so these tests check the choice, not the wording. The
 * interface language is a shared setting, which each test starts in English and removes at its
 * end.
 */
#include "core/capture/ScreenshotAnnotationService.h"
#include "core/capture/ScreenshotContentAnalyzer.h"
#include "core/l10n/L10n.h"
#include "core/l10n/L10nPlaceholders.h"
#include "core/settings/UserDefaults.h"

#include "ScenePrinters.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

using K = ScreenshotSceneKind;

// Two comments, each with an author, a date and a text, followed by two loose words. The test that
// generates an annotation from it expects a count of 2.
const char* const kThread =
    "john_doe\n12/03/2023\nGreat video, thanks for sharing!\nAnna\n13/03/2023\nthanks\nyoutube\nwatch";

// Cyrillic text is Russian, text with "ß" or "und" German, the rest English;
// counts its calls so a test can see that no detection ran.
struct Detector {
    // Shared by all copies of the detector: the service gets a copy, and its calls must still show
    // in the fixture's own detector.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    QString operator()(const QString& text) const
    {
        ++*calls;
        // A single Cyrillic character decides, before the other rules are looked at.
        for (QChar c : text) {
            if (c.script() == QChar::Script_Cyrillic)
                return QStringLiteral("ru");
        }
        if (text.contains(QStringLiteral("ß")) || text.contains(QStringLiteral(" und ")))
            return QStringLiteral("de");
        // Stands for a language that can be detected but has no interface texts, so the service
        // has to fall back for its sentences.
        if (text.contains(QStringLiteral("pt:")))
            return QStringLiteral("pt");
        return QStringLiteral("en");
    }
};

class ScreenshotAnnotationServiceTest : public ::testing::Test {
protected:
    void SetUp() override { setUiLanguage("en"); }
    // The defaults are shared by the whole process, so a language left behind would reach tests
    // that run later.
    void TearDown() override { UserDefaults::shared().remove(QStringLiteral("appLanguage")); }

    static void setUiLanguage(const QString& code)
    {
        UserDefaults::shared().setValue(QStringLiteral("appLanguage"), code);
    }

    static QString text(const char* key, AppLanguage language) { return L10n::text(QString::fromLatin1(key), language); }
    // Fills the placeholders of a text in order, which gives the sentence a test expects for known
    // arguments.
    static QString filled(const char* key, AppLanguage language, const QStringList& args)
    {
        return L10nPlaceholders::formatArguments(text(key, language), args);
    }

    // Keeps everything fixed but the text, the scene, the number of people and the category, which
    // are what the summary depends on. Without a persons argument the number is unknown, which is
    // not the same as 0.
    ScreenshotAnnotation make(const QString& ocr, const ScreenshotSceneInfo& scene, std::optional<int> persons = {},
                              const QString& category = QStringLiteral("general")) const
    {
        return service.makeAnnotation(QStringLiteral("Title"), category, {QStringLiteral("tag")},
                                      QStringLiteral("Browser"), created, ocr, scene, persons);
    }

    Detector detector;
    // Gives "shown-tag", whereas make passes "tag" itself, so the keywords of a result tell which
    // of the two sources was used.
    ScreenshotAnnotationService service{detector, [](const PromptItem&) {
                                            return QStringList{QStringLiteral("shown-tag")};
                                        }};
    QDateTime created = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc());
};

// Builds a scene from the fields the summary uses. A field that is not given stays unset, which
// matters because an unset count or confidence is a case of its own.
ScreenshotSceneInfo scene(K kind, std::optional<QString> title = {}, std::optional<QString> detail = {},
                          std::optional<qint64> count = {}, std::optional<bool> confident = {})
{
    ScreenshotSceneInfo s;
    s.kind = kind;
    s.title = std::move(title);
    s.detail = std::move(detail);
    s.count = count;
    s.titleConfident = confident;
    return s;
}

} // namespace

TEST_F(ScreenshotAnnotationServiceTest, WithoutTextTheImageSentenceOfTheInterfaceLanguage)
{
    setUiLanguage("de");
    const ScreenshotAnnotation a = make(QString(), scene(K::image), 2);
    EXPECT_EQ(a.sourceLanguage, "de");
    EXPECT_EQ(a.titles, (QMap<QString, QString>{{"de", "Title"}}));
    EXPECT_EQ(a.summaries.value("de"), text("screenshotSummaryImage", AppLanguage::de));
    // Two people are recorded in personCount, but the sentence for a screenshot without text does
    // not mention them.
    EXPECT_FALSE(a.summaries.value("de").contains(text("annSummaryPerson", AppLanguage::de)));
    EXPECT_FALSE(a.ocrText.has_value());
    EXPECT_EQ(a.generation, 3);
    EXPECT_EQ(a.personCount, 2);
    EXPECT_EQ(a.keywords, QStringList{"tag"});
    EXPECT_EQ(a.sourceApp, "Browser");
    EXPECT_EQ(a.createdAt, created);
    EXPECT_EQ(a.scene, scene(K::image));
    // There is no text to detect a language in, so the detector is not called at all and the
    // interface language is the source language.
    EXPECT_EQ(*detector.calls, 0);
}

TEST_F(ScreenshotAnnotationServiceTest, WithoutTextTheFallbackOnlyForOtherScenesOutsideImageCategory)
{
    // The scene says web, but without text there is nothing to tell about it. The category then
    // decides: "image_video" gets the image sentence, others the general fallback.
    EXPECT_EQ(make(QString(), scene(K::web)).summaries.value("en"), text("screenshotSummaryFallback", AppLanguage::en));
    EXPECT_EQ(make(QString(), scene(K::web), {}, "image_video").summaries.value("en"),
              text("screenshotSummaryImage", AppLanguage::en));
}

TEST_F(ScreenshotAnnotationServiceTest, PersonSentenceOnlyForMediaAndImageWithPeople)
{
    const ScreenshotSceneInfo media = scene(K::media, "Big Buck Bunny", "1:23 / 9:56", {}, true);
    const QString mediaSentence = filled("annSummaryMediaPos", AppLanguage::en, {"Big Buck Bunny", "1:23 / 9:56"});
    // The person sentence follows the media sentence after one space. It needs a number above 0,
    // so both 0 and an unknown number leave it out.
    EXPECT_EQ(make("Big Buck Bunny 1:23 / 9:56", media, 1).summaries.value("en"),
              mediaSentence + " " + text("annSummaryPerson", AppLanguage::en));
    EXPECT_EQ(make("Big Buck Bunny 1:23 / 9:56", media, 0).summaries.value("en"), mediaSentence);
    EXPECT_EQ(make("Big Buck Bunny 1:23 / 9:56", media, std::nullopt).summaries.value("en"), mediaSentence);
    // A document with people in it gets no person sentence.
    EXPECT_EQ(make("Report", scene(K::document, "Report"), 3).summaries.value("en"),
              filled("annSummaryDocument", AppLanguage::en, {"Report"}));
    // The English sentence itself, as a reader sees it.
    EXPECT_EQ(make("x", scene(K::web, "Docs", "example.org")).summaries.value("en"),
              QString::fromUtf8("Screenshot of the web page \u201cDocs\u201d on example.org."));
}

TEST_F(ScreenshotAnnotationServiceTest, SummaryFollowsTheScene)
{
    // One row per way a summary can be chosen; args are the values the sentence takes in, in the
    // order of its placeholders.
    struct Case {
        ScreenshotSceneInfo scene;
        const char* key; // nullptr: the excerpt of the text
        QStringList args;
    };
    const QString ocr = QStringLiteral("Some words that stay in the excerpt");
    // A media title is named only when titleConfident is true; false and unset both drop it. A web
    // scene needs its site: a title alone falls back to the excerpt. A comment count of 0 reads
    // like no count.
    const Case cases[] = {
        {scene(K::media, "Movie", "0:10 / 1:00", {}, true), "annSummaryMediaPos", {"Movie", "0:10 / 1:00"}},
        {scene(K::media, "Movie", {}, {}, true), "annSummaryMedia", {"Movie"}},
        {scene(K::media, "Movie", "0:10 / 1:00", {}, false), "annSummaryMediaPlain", {"0:10 / 1:00"}},
        {scene(K::media, "Movie", {}, {}, {}), "annSummaryMediaOnly", {}},
        {scene(K::media), "annSummaryMediaOnly", {}},
        {scene(K::web, "Page", "site.org"), "annSummaryWeb", {"Page", "site.org"}},
        {scene(K::web, {}, "site.org"), "annSummaryWebPlain", {"site.org"}},
        {scene(K::web, "Page", {}), nullptr, {}},
        {scene(K::chat, "Telegram"), "annSummaryChat", {"Telegram"}},
        {scene(K::chat), "annSummaryChatPlain", {}},
        {scene(K::comments, {}, {}, 7), "annSummaryComments", {"7"}},
        {scene(K::comments, {}, {}, 0), "annSummaryCommentsPlain", {}},
        {scene(K::comments), "annSummaryCommentsPlain", {}},
        {scene(K::code, "main.cpp"), "annSummaryCode", {"main.cpp"}},
        {scene(K::code), "annSummaryCodePlain", {}},
        {scene(K::document, "Notes"), "annSummaryDocument", {"Notes"}},
        {scene(K::document), "annSummaryDocumentPlain", {}},
        {scene(K::image), "screenshotSummaryImage", {}},
        {scene(K::other), nullptr, {}},
    };
    for (const Case& c : cases) {
        // The excerpt is computed with the analyzer's own function and the limit of 190, so this
        // row checks only that the service uses it.
        const QString expected = c.key ? filled(c.key, AppLanguage::en, c.args)
                                       : ScreenshotContentAnalyzer::cleanExcerpt(ocr, 190);
        EXPECT_EQ(make(ocr, c.scene).summaries.value("en"), expected) << (c.key ? c.key : "excerpt") << ' '
                                                                     << rawValue(c.scene.kind).toStdString();
    }
}

TEST_F(ScreenshotAnnotationServiceTest, ExcerptFallsBackWhenNothingUsableIsLeft)
{
    // Only time stamps and addresses: the excerpt is empty.
    const QString noise = QStringLiteral("12:30\nhttps://example.org/page");
    ASSERT_TRUE(ScreenshotContentAnalyzer::cleanExcerpt(noise, 190).isEmpty());
    // An empty excerpt must not become an empty summary. The choice is the same as without text:
    // the fallback, or the image sentence for "image_video".
    EXPECT_EQ(make(noise, scene(K::other)).summaries.value("en"), text("screenshotSummaryFallback", AppLanguage::en));
    EXPECT_EQ(make(noise, scene(K::other), {}, "image_video").summaries.value("en"),
              text("screenshotSummaryImage", AppLanguage::en));

    QString longText;
    for (int i = 0; i < 60; ++i)
        longText += QStringLiteral("word%1 ").arg(i);
    const QString summary = make(longText, scene(K::other)).summaries.value("en");
    EXPECT_TRUE(summary.endsWith(QString::fromUtf8("…")));
    // At most 190 characters of text and the ellipsis.
    EXPECT_LE(summary.size(), 191);
    // chopped(1) takes the ellipsis off. What is left has to be the unchanged beginning of the
    // text.
    EXPECT_TRUE(longText.startsWith(summary.chopped(1)));
}

TEST_F(ScreenshotAnnotationServiceTest, RussianCommentCountsTakeTheirNoun)
{
    // The last digit picks the form, 1, then 2 to 4, then the rest, but endings from 11 to 14 take
    // the last form: 21 is like 1 and 104 like 4, while 11, 111 and 112 are like 5.
    const std::pair<qint64, const char*> cases[] = {
        {1, "комментарий"},   {2, "комментария"},   {5, "комментариев"},  {11, "комментариев"},
        {21, "комментарий"},  {22, "комментария"},  {25, "комментариев"}, {111, "комментариев"},
        {104, "комментария"}, {112, "комментариев"},
    };
    for (const auto& [count, noun] : cases) {
        const ScreenshotAnnotation a = make(QStringLiteral("Комментарии к видео"), scene(K::comments, {}, {}, count));
        EXPECT_EQ(a.sourceLanguage, "ru");
        EXPECT_EQ(a.summaries.value("ru"),
                  QString::fromUtf8("Скриншот с комментариями: **%1 %2**.").arg(count).arg(QString::fromUtf8(noun)))
            << count;
    }
    // German takes the number alone, with its own noun in the text.
    const ScreenshotAnnotation de = make(QStringLiteral("Kommentare und Antworten"), scene(K::comments, {}, {}, 21));
    EXPECT_EQ(de.sourceLanguage, "de");
    EXPECT_EQ(de.summaries.value("de"), QStringLiteral("Screenshot mit Kommentaren: **21 Kommentare**."));
}

TEST_F(ScreenshotAnnotationServiceTest, ScreenTextIsNeverReadAsAPlaceholder)
{
    // The title goes into the sentence before the site. If the result were searched for
    // placeholders again, the "%@" inside the title would swallow the site.
    const ScreenshotAnnotation a = make("x", scene(K::web, "50%@ off %d", "%@.example"));
    EXPECT_EQ(a.summaries.value("en"), QString::fromUtf8("Screenshot of the web page \u201c50%@ off %d\u201d on %@.example."));
}

TEST_F(ScreenshotAnnotationServiceTest, LanguageWithoutInterfaceTextKeepsItsCodeButUsesTheInterfaceLanguage)
{
    setUiLanguage("fr");
    // The detected code stays the source language and the key of both maps, but the sentence is
    // French, because that is the interface language.
    const ScreenshotAnnotation a = make(QStringLiteral("pt: Olá"), scene(K::chat));
    EXPECT_EQ(a.sourceLanguage, "pt");
    EXPECT_EQ(a.summaries.value("pt"), text("annSummaryChatPlain", AppLanguage::fr));
    EXPECT_EQ(a.titles.value("pt"), "Title");
}

// A title that is given wins and comes back untouched, spaces included, without a look at the
// text. Otherwise comments and media have a title of their own in the detected language, while
// chat has none and gives nullopt.
TEST_F(ScreenshotAnnotationServiceTest, ResolveTitle)
{
    EXPECT_EQ(service.resolveTitle(QStringLiteral("  Kept as is "), K::comments, "Комментарии"),
              QStringLiteral("  Kept as is "));
    EXPECT_EQ(*detector.calls, 0);
    EXPECT_EQ(service.resolveTitle(std::nullopt, K::chat, "hello"), std::nullopt);
    EXPECT_EQ(service.resolveTitle(std::nullopt, K::comments, "Комментарии"), text("annTitleComments", AppLanguage::ru));
    EXPECT_EQ(service.resolveTitle(std::nullopt, K::media, "play the video"), text("annTitleMedia", AppLanguage::en));
    // Portuguese has no interface texts, so the title is taken in the interface language.
    setUiLanguage("it");
    EXPECT_EQ(service.resolveTitle(std::nullopt, K::media, "pt: vídeo"), text("annTitleMedia", AppLanguage::it));
}

TEST_F(ScreenshotAnnotationServiceTest, GenerateForACommentThreadRenamesAndRecategorises)
{
    PromptItem prompt;
    prompt.title = QStringLiteral("Old title");
    prompt.category = QStringLiteral("general");
    prompt.sourceApp = QStringLiteral("Firefox");
    prompt.createdAt = created;
    prompt.ocrText = QString::fromUtf8(kThread);

    // The prompt is passed in to be changed: the scene found in its text replaces both title and
    // category, and the annotation is made from the new values.
    const ScreenshotAnnotation a = service.generateAnnotation(prompt);
    EXPECT_EQ(prompt.title, text("annTitleComments", AppLanguage::en));
    EXPECT_EQ(prompt.category, "web");
    EXPECT_EQ(a.titles.value("en"), prompt.title);
    EXPECT_EQ(a.summaries.value("en"), filled("annSummaryComments", AppLanguage::en, {"2"}));
    EXPECT_EQ(a.categoryKey, "web");
    // The keywords come from the function given to the service, not from the text.
    EXPECT_EQ(a.keywords, QStringList{"shown-tag"});
    EXPECT_EQ(a.sourceApp, "Firefox");
    EXPECT_EQ(a.createdAt, created);
    EXPECT_EQ(a.ocrText, prompt.ocrText);
    EXPECT_EQ(a.generation, 3);
    // The number of people is not known from a prompt, so it stays unset instead of becoming 0.
    EXPECT_FALSE(a.personCount.has_value());
}

TEST_F(ScreenshotAnnotationServiceTest, GenerateKeepsATitleWhenTheSceneGivesNone)
{
    PromptItem prompt;
    prompt.title = QStringLiteral("My own title");
    prompt.category = QStringLiteral("code");
    // Read as a chat, which has no title of its own. That is why the prompt keeps its title and
    // its category here.
    prompt.ocrText = QStringLiteral("New message\nreply");
    const ScreenshotAnnotation a = service.generateAnnotation(prompt);
    EXPECT_EQ(prompt.title, "My own title");
    EXPECT_EQ(prompt.category, "code");
    EXPECT_EQ(a.summaries.value("en"), text("annSummaryChatPlain", AppLanguage::en));

    // A prompt without any text: the annotation uses the interface language and the image
    // sentence, and its ocrText stays unset.
    PromptItem blank;
    blank.title = QStringLiteral("Screenshot");
    blank.category = QStringLiteral("general");
    setUiLanguage("es");
    const ScreenshotAnnotation b = service.generateAnnotation(blank);
    EXPECT_EQ(b.sourceLanguage, "es");
    EXPECT_EQ(b.summaries.value("es"), text("screenshotSummaryImage", AppLanguage::es));
    EXPECT_FALSE(b.ocrText.has_value());
}

TEST_F(ScreenshotAnnotationServiceTest, RebuildDropsTranslationsAndKeepsTheOlderFacts)
{
    ScreenshotAnnotation older;
    // All interface languages are filled, so that each translation that survives the rebuild would
    // show up.
    for (AppLanguage l : allAppLanguages()) {
        older.titles.insert(rawValue(l), "Old " + rawValue(l));
        older.summaries.insert(rawValue(l), "Summary " + rawValue(l));
    }
    older.sourceLanguage = QStringLiteral("en");
    older.keywords = {QStringLiteral("old"), QStringLiteral("kept")};
    older.sourceApp = QStringLiteral("Old app");
    older.createdAt = created;
    older.generation = 1;
    older.personCount = 4;

    PromptItem item;
    item.title = QStringLiteral("Current");
    item.category = QStringLiteral("general");
    // Differs from the older annotation on purpose, to show which of the two is kept.
    item.sourceApp = QStringLiteral("Other app");
    item.ocrText = QStringLiteral("New message\nreply");

    const ScreenshotAnnotation a = service.rebuild(older, item);
    EXPECT_EQ(a.titles, (QMap<QString, QString>{{"en", "Old en"}}));
    EXPECT_EQ(item.title, "Old en"); // the older source title wins over the prompt's
    // The summary is written again from the prompt's text, in the source language only.
    EXPECT_EQ(a.summaries.keys(), QStringList{"en"});
    // Keywords, app and time are taken from the older annotation, not from the prompt. The number
    // of people, 4 before, is dropped.
    EXPECT_EQ(a.keywords, older.keywords);
    EXPECT_EQ(a.sourceApp, "Old app");
    EXPECT_EQ(a.createdAt, created);
    EXPECT_FALSE(a.personCount.has_value());
    EXPECT_EQ(a.generation, 3);
    // With its translations gone the annotation counts as incomplete in the five other languages,
    // so they can be translated again from the source texts.
    EXPECT_EQ(a.missingLanguages(), (QStringList{"ru", "de", "fr", "es", "it"}));
}
