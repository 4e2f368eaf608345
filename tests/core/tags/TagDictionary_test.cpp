/*
 * Checks the table of English tags with their translations and the lookups built over the same
 * words. One lookup leads from a lower-cased translation back to an English tag, another from a
 * word to the languages it belongs to. A translation request needs its input to be spelled like
 * some translated form, and then returns the form of the English tag behind it. Since several tags
 * share a spelling, the order of the table is part of the expected result.
 */
#include "core/tags/TagDictionary.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {
// English is missing here because it is the key of the map and must not appear among a tag's
// forms.
const QStringList kOthers{"ru", "de", "fr", "es", "it"};
}

TEST(TagDictionary, ThreeHundredTwentySixTagsInSixLanguages)
{
    const QList<QString>& tags = TagDictionary::englishTags();
    const auto& map = TagDictionary::multiLangMap();
    ASSERT_EQ(tags.size(), 326);
    EXPECT_EQ(map.size(), 326); // no English tag twice
    // The ends of the list are pinned because table order decides which tag keeps a shared
    // spelling.
    EXPECT_EQ(tags.first(), "code");
    EXPECT_EQ(tags.last(), "typescript");
    for (const QString& tag : tags) {
        EXPECT_EQ(tag, tag.toLower());
        EXPECT_EQ(tag, tag.trimmed());
        // A tag missing from the map would give an empty hash here, so the size check below also
        // catches that.
        const QHash<QString, QString> forms = map.value(tag);
        EXPECT_EQ(forms.size(), 5) << tag.toStdString();
        EXPECT_FALSE(forms.contains("en")) << tag.toStdString();
        for (const QString& language : kOthers) {
            // A missing language reads as an empty string, so one check covers both an absent and
            // a blank form.
            const QString form = forms.value(language);
            EXPECT_FALSE(form.trimmed().isEmpty()) << tag.toStdString() << " " << language.toStdString();
            EXPECT_EQ(form, form.trimmed()) << tag.toStdString() << " " << language.toStdString();
        }
    }
}

TEST(TagDictionary, TellingRowsAreExact)
{
    // Forms keep their display case, as in "Bild" or "UI". The pairs image/picture and plan/plane
    // are here because their forms collide: "Bild" belongs to both of the first pair, Italian
    // "piano" to both of the second.
    const struct { const char* en; const char* ru; const char* de; const char* fr; const char* es; const char* it; } rows[] = {
        {"code", "код", "code", "code", "código", "codice"},
        {"design", "дизайн", "Design", "design", "diseño", "design"},
        {"copywriting", "копирайтинг", "Copywriting", "rédaction publicitaire", "redacción publicitaria", "copywriting"},
        {"screenshot", "скриншот", "Screenshot", "capture d'écran", "captura de pantalla", "screenshot"},
        {"image", "изображение", "Bild", "image", "imagen", "immagine"},
        {"picture", "картинка", "Bild", "image", "imagen", "immagine"},
        {"general", "общее", "Allgemein", "général", "general", "generale"},
        {"math", "математика", "Mathe", "maths", "matemáticas", "matematica"},
        {"ui", "UI", "UI", "UI", "UI", "UI"},
        {"javascript", "JavaScript", "JavaScript", "JavaScript", "JavaScript", "JavaScript"},
        {"plan", "план", "Plan", "plan", "plan", "piano"},
        {"plane", "плоскость", "Ebene", "plan", "plano", "piano"},
    };
    for (const auto& r : rows) {
        const QHash<QString, QString> forms = TagDictionary::multiLangMap().value(r.en);
        EXPECT_EQ(forms.value("ru"), QString::fromUtf8(r.ru)) << r.en;
        EXPECT_EQ(forms.value("de"), QString::fromUtf8(r.de)) << r.en;
        EXPECT_EQ(forms.value("fr"), QString::fromUtf8(r.fr)) << r.en;
        EXPECT_EQ(forms.value("es"), QString::fromUtf8(r.es)) << r.en;
        EXPECT_EQ(forms.value("it"), QString::fromUtf8(r.it)) << r.en;
    }
}

TEST(TagDictionary, ReverseIndexHoldsEveryTranslationLowerCased)
{
    const auto& reverse = TagDictionary::reverseIndex();
    // Begin and end come from two separate calls, so multiLangMap() has to hand out the same map
    // each time; iterators of two copies could not be compared.
    for (auto it = TagDictionary::multiLangMap().cbegin(); it != TagDictionary::multiLangMap().cend(); ++it) {
        for (const QString& form : it.value()) {
            const QString key = form.toLower();
            ASSERT_TRUE(reverse.contains(key)) << key.toStdString();
            // The English tag it points to really has this spelling.
            bool spelled = false;
            // The way back need not end at the tag it started from. "Bild" of "picture" leads to
            // "image", which passes because the German form of "image" is "Bild" too.
            for (const QString& f : TagDictionary::multiLangMap().value(reverse.value(key)))
                spelled = spelled || f.toLower() == key;
            EXPECT_TRUE(spelled) << key.toStdString();
        }
    }
    // English tags are keys only where a translation is spelled the same way.
    EXPECT_EQ(reverse.value("code"), "code");
    EXPECT_EQ(reverse.value("design"), "design");
    EXPECT_EQ(reverse.value("marketing"), "marketing");
    EXPECT_FALSE(reverse.contains("programming"));
    // An absent key would pass as well, but the German form "Screenshot" puts "screenshot" in the
    // index, so in effect it must point to itself.
    EXPECT_FALSE(reverse.contains("screenshot") && reverse.value("screenshot") != "screenshot");
}

TEST(TagDictionary, SharedSpellingsResolveDeterministically)
{
    const auto& reverse = TagDictionary::reverseIndex();
    // The first tag in table order keeps a shared spelling ...
    EXPECT_EQ(reverse.value("bild"), "image");
    EXPECT_EQ(reverse.value("immagine"), "image");
    EXPECT_EQ(reverse.value("piano"), "plan");
    // ... unless the spelling is itself an English tag.
    EXPECT_EQ(reverse.value("plan"), "plan");
    // French uses "image" for both "image" and "picture", so this spelling is shared as well as
    // being a tag.
    EXPECT_EQ(reverse.value("image"), "image");
    EXPECT_EQ(reverse.value("note"), "note");
    EXPECT_EQ(reverse.value("mode"), "mode");
    // Either way a German reader sees "Bild" again.
    EXPECT_EQ(TagDictionary::translation("Bild", "de"), QString("Bild"));
}

TEST(TagDictionary, WordLanguages)
{
    const auto& words = TagDictionary::wordLanguages();
    // An English tag's set holds "en" and the languages of all its translations.
    EXPECT_EQ(words.value("code"), QSet<QString>({"en", "ru", "de", "fr", "es", "it"}));
    // Keys are lower-cased like those of the reverse index, so the German form "Bild" has to be
    // looked up as "bild".
    EXPECT_EQ(words.value("bild"), QSet<QString>({"de"}));
    EXPECT_EQ(words.value(QString::fromUtf8("diseño")), QSet<QString>({"es"}));
    // All six languages appear although no translation is spelled "programming". Being known here
    // therefore does not mean that translation() finds the word: it gives nothing for it.
    EXPECT_EQ(words.value("programming"), QSet<QString>({"en", "ru", "de", "fr", "es", "it"}));
    EXPECT_EQ(words.value("piano"), QSet<QString>({"it"}));
    // Both sources meet in this word: it is an English tag and also the Spanish form of that tag.
    EXPECT_TRUE(words.value("general").contains("es"));
    EXPECT_TRUE(words.value("general").contains("en"));
}

TEST(TagDictionary, Translation)
{
    // Input is matched ignoring case, but the result keeps the spelling of the table: "ui" gives
    // "UI". An unknown word, an unknown language and empty text all give no value, not an empty
    // string.
    const struct { const char* tag; const char* language; std::optional<const char*> expected; } cases[] = {
        {"КОД", "en", "code"},
        {"код", "de", "code"},
        {"ui", "ru", "UI"},
        {"code", "en", "code"},
        {"code", "ru", "код"},
        {"Дизайн", "es", "diseño"},
        {"programming", "ru", std::nullopt},  // no translation is spelled "programming"
        {"marketing", "ru", "маркетинг"},     // the French form is spelled the same
        {"код", "pt", std::nullopt},
        {"unknownword", "en", std::nullopt},
        {"", "en", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QString> got = TagDictionary::translation(QString::fromUtf8(c.tag), c.language);
        // Comparing the optional with a plain string also fails when it holds nothing, so this
        // branch needs no separate has_value() check.
        if (c.expected)
            EXPECT_EQ(got, QString::fromUtf8(*c.expected)) << c.tag << " -> " << c.language;
        else
            EXPECT_FALSE(got.has_value()) << c.tag << " -> " << c.language;
    }
}

TEST(TagDictionary, SupportedLanguagesOrder)
{
    // List comparison respects order, and the order matters: a word of several languages but not
    // English is taken for the first one here, so "foto" ({de, es, it}) counts as "de".
    EXPECT_EQ(TagDictionary::supportedLanguages(), QList<QString>({"ru", "en", "de", "fr", "es", "it"}));
}
