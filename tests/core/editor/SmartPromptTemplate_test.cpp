/*
 * Pins down how a prompt is built from a text and its screenshot annotation: whether the text may
 * be used, which excerpt of it goes in, how the sections are put together and how the result joins
 * an existing draft. A scripted recognizer supplies the language, so the outcomes rest on the
 * fake's answers and not on real detection. Wording that comes from L10n is looked up by the same
 * key in the expectation, while section order and blank lines are compared literally.
 */
#include "core/editor/SmartPromptTemplate.h"
#include "core/l10n/L10n.h"
#include "platform/fake/FakeLanguageRecognizer.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

using Gate = SmartPromptTemplate::Gate;
using Kind = SmartPromptTemplate::GateKind;

TEST(SmartPromptTemplate, GateNeedsTextInAKnownLanguage)
{
    FakeLanguageRecognizer recognizer;
    recognizer.setAnswer(QStringLiteral("hola"), QStringLiteral("es"));
    recognizer.setAnswer(QStringLiteral("你好"), QStringLiteral("zh-Hans"));
    recognizer.setAnswer(QStringLiteral("臺灣"), QStringLiteral("zh-Hant"));
    recognizer.setAnswer(QStringLiteral("hallo dat"), QStringLiteral("nl"));
    // Texts without a scripted answer get no language. The gate lets such text through, as the row
    // with "?!" shows: a refusal needs a language that is named and unsupported.
    recognizer.setFallback(std::nullopt);
    const std::pair<std::optional<QString>, Gate> cases[] = {
        {std::nullopt, {Kind::noText, {}}},
        {QString(" \n\t "), {Kind::noText, {}}},
        {QString("  hola \n"), {Kind::available, {}}},
        {QString("你好"), {Kind::available, {}}},
        {QString("臺灣"), {Kind::available, {}}},
        {QString("hallo dat"), {Kind::unsupportedLanguage, "nl"}},
        {QString("?!"), {Kind::available, {}}}, // no language named
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SmartPromptTemplate::gate(text, recognizer), expected) << text.value_or("-").toStdString();
}

TEST(SmartPromptTemplate, HelpNamesTheLanguageInTheInterfaceLanguage)
{
    const QString help = SmartPromptTemplate::help({Kind::unsupportedLanguage, "nl"}, AppLanguage::de);
    EXPECT_TRUE(help.contains(QStringLiteral("Niederländisch"))) << help.toStdString();
    // A leftover %@ would mean that the language name was not put into the localized pattern.
    EXPECT_FALSE(help.contains(QStringLiteral("%@")));
    EXPECT_EQ(SmartPromptTemplate::help({Kind::noText, {}}, AppLanguage::en),
              L10n::text(QStringLiteral("genUnavailableNoText"), AppLanguage::en));
}

TEST(SmartPromptTemplate, ExcerptCutsAtSentenceThenLineEnds)
{
    // One short of the limit, so that "bc" added to it gives 601 characters and the cut falls
    // between b and c.
    const QString a599 = QString(599, u'a');
    struct Case {
        const char* name;
        QString text;
        bool code;
        QString expected;
    };
    // The limit is 600 characters after trimming, counted as the user sees them: 300 letters and
    // 300 emoji with skin tone make 600, though each emoji takes four UTF-16 units, so just the
    // final x is lost. Longer prose is cut after its last sentence end within the limit, failing
    // that at its last newline, failing that at the limit itself. "One. Two! " with 595 letters is
    // 605 long and shrinks to "One. Two!". Code skips the sentence step.
    const Case cases[] = {
        {"exactlyLimit", QString(600, u'x'), false, QString(600, u'x')},
        {"trimmedFirst", "  " + QString(600, u'x') + "\n ", false, QString(600, u'x')},
        {"cutAtLastStop", "One. Two! " + QString(595, u'b'), false, "One. Two!"},
        {"ellipsisChar", "Wait\u2026 " + QString(600, u'b'), false, "Wait\u2026"},
        {"threeDots", "Wait... " + QString(600, u'b'), false, "Wait..."},
        {"firstCharOnly", "." + QString(700, u'b'), false, "."},
        {"combinedStopIsNoEnd", "line one\nA.\u0301" + QString(600, u'b'), false, "line one"},
        {"noSentenceUsesNewline", "alpha\nbeta\n" + QString(600, u'c'), false, "alpha\nbeta"},
        {"nothingToCutAt", a599 + "bc", false, a599 + "b"},
        {"codeCutsAtNewlineOnly", "int x = 1;\nfoo();\n" + QString(600, u'c'), true, "int x = 1;\nfoo();"},
        {"codeWithoutNewline", "x;" + QString(700, u'c'), true, "x;" + QString(598, u'c')},
        {"graphemesCount", QString(300, u'a') + QString("👍🏽").repeated(300) + "x", false,
         QString(300, u'a') + QString("👍🏽").repeated(300)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmartPromptTemplate::cleanedExcerpt(c.text, 600, c.code), c.expected) << c.name;
}

TEST(SmartPromptTemplate, TemplateFollowsTheSceneAndTheInterfaceLanguage)
{
    FakeLanguageRecognizer recognizer;
    // With English as the answer the gate passes text that is not blank, so the empty result at
    // the end comes from the blank input.
    recognizer.setFallback(QStringLiteral("en"));
    ScreenshotAnnotation annotation;
    annotation.titles = {{"en", "A title"}};
    annotation.summaries = {{"en", "The summary"}, {"ru", "Сводка"}};
    annotation.sourceLanguage = "en";
    ScreenshotSceneInfo scene;
    scene.kind = ScreenshotSceneKind::code;
    annotation.scene = scene;

    const QString en = SmartPromptTemplate::text(QStringLiteral(" int main(); "), annotation, AppLanguage::en,
                                                 recognizer);
    EXPECT_EQ(en, QStringLiteral("## Task\n") + L10n::text("genTaskCode", AppLanguage::en)
                      + "\n\n## Context\nThe summary\n\n## Content\nint main();\n\n## Requirements\n- "
                      + L10n::text("genReqLanguage", AppLanguage::en) + "\n- "
                      + L10n::text("genReqNoFacts", AppLanguage::en) + "\n- "
                      + L10n::text("genReqConcise", AppLanguage::en));

    const QString ru = SmartPromptTemplate::text(QStringLiteral("int main();"), annotation, AppLanguage::ru,
                                                 recognizer);
    EXPECT_TRUE(ru.startsWith("## " + L10n::text("genTaskLabel", AppLanguage::ru) + "\n"));
    EXPECT_TRUE(ru.contains("\nСводка\n"));

    annotation.summaries.clear();
    // With no scene there is no kind to choose a task by, so the generic wording takes the place
    // of the one for code.
    annotation.scene.reset();
    const QString generic = SmartPromptTemplate::text(QStringLiteral("text"), annotation, AppLanguage::en,
                                                      recognizer);
    EXPECT_TRUE(generic.contains(L10n::text("genTaskGeneric", AppLanguage::en)));
    EXPECT_TRUE(generic.contains("## Context\nA title\n")); // summary empty: the title

    EXPECT_FALSE(SmartPromptTemplate::text(QStringLiteral("text"), std::nullopt, AppLanguage::en, recognizer)
                     .contains("## Context"));
    EXPECT_TRUE(SmartPromptTemplate::text(QStringLiteral("  "), annotation, AppLanguage::en, recognizer).isEmpty());
}

TEST(SmartPromptTemplate, AppendingKeepsTheDraftUnlessItIsBlank)
{
    // The draft's own spaces and newline stay, and two newlines are added before the new text,
    // which makes three in a row here.
    EXPECT_EQ(SmartPromptTemplate::appended(QStringLiteral(" mine \n"), "T"), QStringLiteral(" mine \n\n\nT"));
    EXPECT_EQ(SmartPromptTemplate::appended(QStringLiteral(" \n "), "T"), QStringLiteral("T"));
}

} // namespace
} // namespace kestrum
