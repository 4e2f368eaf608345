// Tag proposal end to end with the analysers the application runs (Apertium, Hunspell, CLD2).
#include "app/ApplicationTagBackends.h"
#include "core/tags/StopWords.h"
#include "core/tags/TagProposer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cctype>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Both parameterized suites below draw their rows from this type; the strings are UTF-8 and are
// decoded with QString::fromUtf8 before use.
struct Case {
    const char* language;
    const char* text;
    const char* first;                      // the most frequent word, in lemma form
    std::vector<const char*> contains;      // further lemmas expected among the tags
    std::vector<const char*> absent;        // inflected forms and function words that must not appear
};

// The expected first tag follows from counting lemmas, not spellings. In the Spanish text "tomate"
// occurs once and "tomates" twice, which makes three for the lemma against two for "receta". The
// French text has "article" and "plages" twice each, and the one met first in the text is expected
// to lead. Adding or removing a row also changes the count of 6 that TagProposalUnderLocale looks
// for in its child's output.
const Case kCases[] = {
    {"en",
     "Write a marketing email for our coffee shop. The email should mention the coffee beans and "
     "the gardens. Coffee lovers enjoy the coffee in our gardens.",
     "coffee", {"email", "marketing", "shop", "bean", "garden"}, {"beans", "gardens", "the", "our", "write"}},
    {"es",
     "Escribe una receta de cocina para una sopa de tomate. La receta necesita tomates frescos, "
     "cebollas y ajo. Los tomates deben ser maduros.",
     "tomate", {"receta", "sopa", "cebolla", "fresco"}, {"tomates", "cebollas", "frescos", "una", "escribe"}},
    {"fr",
     "Rédige un article de blog sur les voyages en Italie. L'article doit parler des plages, "
     "des musées et de la cuisine italienne. Les plages sont magnifiques.",
     "article", {"plage", "blog", "musée", "cuisine"}, {"plages", "musées", "les", "doit"}},
    {"it",
     "Crea una presentazione sulla sicurezza informatica per i dipendenti. La presentazione deve "
     "spiegare le password e gli attacchi di phishing.",
     "presentazione", {"sicurezza", "password", "attacco", "phishing"}, {"attacchi", "una", "deve"}},
    {"ru",
     "Составь план тренировок для начинающих бегунов. План должен включать разминку, интервалы "
     "и восстановление после тренировок.",
     "план", {"тренировка", "бегун", "разминка", "интервал"}, {"тренировок", "бегунов", "для", "включать"}},
    {"de",
     "Erstelle eine Präsentation über Energie für Schüler. Die Präsentation soll Solarenergie, "
     "Windkraft und die Häuser der Stadt erklären.",
     "präsentation", {"energie", "schüler", "windkraft", "haus", "stadt"}, {"häuser", "die", "eine", "für"}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing test would show the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.language;
}

class TagProposalLanguages : public testing::TestWithParam<Case> {};

} // namespace

// Checks one row from language detection to the finished tags. The loops over the row test named
// words, while the last loop holds for whatever else the proposer returned.
TEST_P(TagProposalLanguages, NounsAndAdjectivesInLemmaForm)
{
    const Case& c = GetParam();
    TagProposer proposer(applicationLanguageRecognizer(), applicationPosTagger());
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(proposer.detectLanguage(text), c.language);

    // With std::nullopt there is no library context, so the tags depend on the text alone.
    const QStringList tags = proposer.analyzeTags(text, std::nullopt);
    // Stops here on an empty list, because first() below needs at least one element.
    ASSERT_FALSE(tags.isEmpty());
    EXPECT_LE(tags.size(), 8);
    EXPECT_EQ(tags.first(), QString::fromUtf8(c.first)) << tags.join(u',').toStdString();
    for (const char* word : c.contains)
        EXPECT_TRUE(tags.contains(QString::fromUtf8(word))) << word << " not in " << tags.join(u',').toStdString();
    for (const char* word : c.absent)
        EXPECT_FALSE(tags.contains(QString::fromUtf8(word))) << word << " in " << tags.join(u',').toStdString();
    for (const QString& tag : tags) {
        EXPECT_EQ(tag, tag.toLower());
        EXPECT_FALSE(StopWords::contains(tag, c.language)) << tag.toStdString();
    }
}

// The prefix and the suite name together form the filter that TagProposalUnderLocale passes to its
// child, so renaming either one means changing that filter too.
INSTANTIATE_TEST_SUITE_P(SixLanguages, TagProposalLanguages, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.language); });

class TagProposalAfterRelease : public testing::TestWithParam<Case> {};

// The analysers let go of their dictionaries and transducers when idle; the
// next text loads them again and gets the tags it got before.
TEST_P(TagProposalAfterRelease, SameTagsAfterTheAnalysersLetGo)
{
    const Case& c = GetParam();
    // The same tagger object is shared with the proposer, so the release() below empties the one
    // that the proposer will use next.
    const std::shared_ptr<const PosTagger> tagger = applicationPosTagger();
    TagProposer proposer(applicationLanguageRecognizer(), tagger);
    const QString text = QString::fromUtf8(c.text);
    const QStringList before = proposer.analyzeTags(text, std::nullopt);
    ASSERT_FALSE(before.isEmpty());
    // The second round releases a tagger that has already been reloaded once, so a reload that
    // works only the first time is caught.
    for (int round = 0; round < 2; ++round) {
        tagger->release();
        EXPECT_EQ(proposer.analyzeTags(text, std::nullopt), before) << round;
    }
}

INSTANTIATE_TEST_SUITE_P(SixLanguages, TagProposalAfterRelease, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.language); });

// The whole tag road again, in a child of this program whose locale is one a
// user may well have: not installed at all, or the bare C/POSIX one.
class TagProposalUnderLocale : public testing::TestWithParam<const char*> {};

// A process takes its locale from the environment it starts with, so each value gets a fresh child
// that runs the language suite, and the parent judges it by exit state and printed summary.
TEST_P(TagProposalUnderLocale, EveryLanguageStillGetsItsTags)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other variables; they are set as well so that code reading one of them
    // directly sees the same value.
    for (const char* name : {"LC_ALL", "LANG", "LC_CTYPE", "LC_MESSAGES"})
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(GetParam()));
    // The child's selection then comes from its command line alone, whatever filter the parent was
    // started with.
    environment.remove(QStringLiteral("GTEST_FILTER"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter names only the plain language suite. If it also matched this one, each child
    // would start children of its own.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SixLanguages/TagProposalLanguages.*")});
    ASSERT_TRUE(child.waitForStarted());
    // Ten minutes, or 600,000 ms, in place of QProcess's default of 30 seconds.
    ASSERT_TRUE(child.waitForFinished(10 * 60 * 1000));
    const QByteArray output = child.readAll();
    // The exit code means something only after a normal exit, so a crash is checked for
    // separately.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // The filter ran the six languages, not nothing.
    EXPECT_TRUE(output.contains("[  PASSED  ] 6 tests")) << output.constData();
}

INSTANTIATE_TEST_SUITE_P(Locales, TagProposalUnderLocale, testing::Values("xx_YY.UTF-8", "C", "POSIX"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names: "xx_YY.UTF-8" becomes "xx_YY_UTF_8".
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(TagProposalRealInput, LibraryRuleWithRealAnalysers)
{
    TagProposer proposer(applicationLanguageRecognizer(), applicationPosTagger());
    const QString text = QStringLiteral("Coffee shop design: the coffee menu, the shop sign and the menu design.");
    const QStringList plain = proposer.analyzeTags(text, std::nullopt);
    // Without this premise the check that "design" is gone would pass even if the library had no
    // effect.
    ASSERT_TRUE(plain.contains("design"));
    const TagLibraryContext library({{"design", {"code", "web", "design"}}}, {{"design", 30}}, 100);
    const QStringList filtered = proposer.analyzeTags(text, library);
    EXPECT_FALSE(filtered.contains("design"));
    QStringList expected = plain;
    expected.removeAll("design");
    // Dropping a tag can free a place for another, so only the common length is compared. If plain
    // has 8 tags, expected keeps 7, and a filtered list of 8 is compared on its first 7.
    EXPECT_EQ(filtered.mid(0, expected.size()), expected.mid(0, filtered.size()));
}

// How long a megabyte takes is bench_tagging's BM_TagMegabyte.
TEST(TagProposalRealInput, BadInputIsSane)
{
    TagProposer proposer(applicationLanguageRecognizer(), applicationPosTagger());

    EXPECT_TRUE(proposer.analyzeTags("", std::nullopt).isEmpty());
    EXPECT_TRUE(proposer.analyzeTags("   \n\t   ", std::nullopt).isEmpty());
    EXPECT_TRUE(proposer.analyzeTags("!!! ??? ... 123 456", std::nullopt).isEmpty());

    // Ordinary prose repeated to at least 1,048,576 characters: size must neither lose the lemma
    // "garden" nor lift the limit of eight tags.
    QString huge;
    while (huge.size() < 1024 * 1024)
        huge += QStringLiteral("The old gardens of the city need new benches and fresh flowers. ");
    const QStringList tags = proposer.analyzeTags(huge, std::nullopt);
    EXPECT_TRUE(tags.contains("garden")) << tags.join(u',').toStdString();
    EXPECT_LE(tags.size(), 8);

    // One unbroken run of a million letters counts as no word at all.
    const QString blob = QString(1024 * 1024, u'x');
    EXPECT_TRUE(proposer.analyzeTags(blob, std::nullopt).isEmpty());

    // Several scripts in one text: it is taken for Russian as a whole, yet the English "the" must
    // still be kept out.
    const QString mixed = QString::fromUtf8("Дизайн сайта and the website design 設計 デザイン diseño del sitio");
    const QStringList mixedTags = proposer.analyzeTags(mixed, std::nullopt);
    EXPECT_EQ(proposer.detectLanguage(mixed), "ru");
    EXPECT_LE(mixedTags.size(), 8);
    EXPECT_TRUE(mixedTags.contains(QString::fromUtf8("дизайн"))) << mixedTags.join(u',').toStdString();
    EXPECT_FALSE(mixedTags.contains("the"));
}
