/*
 * Checks how a ScreenshotAnnotation picks text by language, builds its search text and travels to
 * JSON and back. Tests start from a bare record or from sample(), change a few fields and compare
 * the result, so none depends on another. The round trips compare whole records and, in one case,
 * the bytes of a second encoding. GermanCLocale changes process-wide state, the C locale and
 * possibly LOCPATH, for as long as the object lives.
 */
#include "core/capture/ScreenshotAnnotation.h"

#include "platform/process/BoundedProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

using namespace kestrum;

namespace {

// A record with its required fields filled and no optional field set. The 250 ms give createdAt a
// fraction of .25, which a double holds exactly, so the date tests can compare without rounding.
ScreenshotAnnotation sample()
{
    ScreenshotAnnotation a;
    a.titles = {{"en", "Login screen"}, {"ru", QString::fromUtf8("Экран входа")}};
    a.summaries = {{"en", "A sign-in form."}, {"ru", QString::fromUtf8("Форма входа.")}};
    a.sourceLanguage = "en";
    a.categoryKey = "web";
    a.keywords = {"login", "form"};
    a.sourceApp = "Firefox";
    a.createdAt = QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15, 250), QTimeZone::utc());
    return a;
}

// Switches the C library to a German locale (decimal comma) for one test:
// the system's when generated, else one built from the locale sources.
class GermanCLocale {
public:
    GermanCLocale()
    {
        // A null locale argument only queries the current setting. The returned string belongs to
        // the C library and later setlocale calls may overwrite it, hence the copy into a
        // std::string.
        m_previous = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
            return;
        if (!m_dir.isValid())
            return;
        // An output name that contains a slash makes localedef write a plain locale directory
        // there instead of adding to the system archive, so the temporary directory is enough.
        const ProcessResult built = runBoundedProcess(
            QStringLiteral("/usr/bin/localedef"),
            {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
             m_dir.filePath(QStringLiteral("de_DE.UTF-8"))},
            {}, ProcessLimits{60000, 1024 * 1024});
        // Only a tool that did not start ends the setup here. After a failed build the setlocale
        // call below finds no locale, returns null and leaves the current one in place.
        if (!built.started)
            return;
        m_hadLocPath = qEnvironmentVariableIsSet("LOCPATH");
        m_oldLocPath = qgetenv("LOCPATH");
        // The C library searches LOCPATH for compiled locales when setlocale runs, so the variable
        // has to be set before the second attempt.
        qputenv("LOCPATH", QFile::encodeName(m_dir.path()));
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~GermanCLocale()
    {
        // A string obtained from a setlocale query can be passed back to restore that state, even
        // when the categories differ from one another.
        std::setlocale(LC_ALL, m_previous.c_str());
        if (m_hadLocPath)
            qputenv("LOCPATH", m_oldLocPath);
        else
            qunsetenv("LOCPATH");
    }
    // The constructor reports no failure, so a test has to ask here before it relies on the
    // locale. It formats 0.5 and looks at the result: "0,5" under the German locale, "0.5" under
    // the plain C one.
    bool usesDecimalComma() const
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
        return QByteArray(buffer) == "0,5";
    }

private:
    std::string m_previous;
    // Removes the generated locale when destroyed. Members go after the destructor body, so the
    // files outlive the switch back to the previous locale.
    QTemporaryDir m_dir;
    bool m_hadLocPath = false;
    QByteArray m_oldLocPath;
};

} // namespace

TEST(ScreenshotAnnotation, TextFallsBackToSourceThenEnglishThenAnyEntry)
{
    // Russian is both the requested and the source language, but its entry is empty. An empty text
    // counts as missing in these steps, so the search moves on to English.
    ScreenshotAnnotation a;
    a.sourceLanguage = "ru";
    a.titles = {{"en", "English"}, {"ru", ""}};
    EXPECT_EQ(a.text(a.titles, AppLanguage::ru), QString("English"));

    // French has no entry, so the source language, German, supplies the text; asking for German
    // finds the same entry directly.
    a.sourceLanguage = "de";
    a.titles = {{"de", "Deutsch"}};
    EXPECT_EQ(a.text(a.titles, AppLanguage::fr), QString("Deutsch"));
    EXPECT_EQ(a.text(a.titles, AppLanguage::de), QString("Deutsch"));

    a.sourceLanguage = "pt";
    a.titles = {{"es", ""}, {"it", "Italiano"}};
    // Neither French, the source nor English: the first entry in key order, even empty.
    EXPECT_EQ(a.text(a.titles, AppLanguage::fr), QString(""));
    // With no entries there is nothing to fall back to. QString compares a null and an empty
    // string as equal, so this line does not tell the two apart.
    EXPECT_EQ(a.text({}, AppLanguage::fr), QString());
}

TEST(ScreenshotAnnotation, SearchTextJoinsNonEmptyParts)
{
    // The emptied summary must vanish together with its separator: the title is followed by one
    // space and then the keywords.
    ScreenshotAnnotation a = sample();
    a.summaries = {{"en", ""}};
    EXPECT_EQ(a.searchText(AppLanguage::en), QString("Login screen login form"));

    // Scene parts follow the keywords in the order title, detail, then label and value of each
    // row. The row count of 2 adds no text.
    a.scene = ScreenshotSceneInfo{ScreenshotSceneKind::comments, QString("T"), QString("D"),
                                  QList<ScreenshotSceneRow>{{"Anna", "hello"}, {"Bob", "hi"}}, 2, {}};
    EXPECT_EQ(a.searchText(AppLanguage::en), QString("Login screen login form T D Anna hello Bob hi"));
    // Recognised text is not part of it.
    a.ocrText = QString("secret words");
    EXPECT_FALSE(a.searchText(AppLanguage::en).contains("secret"));
    // Only the title changes with the language here; keywords and scene texts are stored once and
    // appear as they are.
    EXPECT_EQ(a.searchText(AppLanguage::ru),
              QString::fromUtf8("Экран входа login form T D Anna hello Bob hi"));
}

TEST(ScreenshotAnnotation, MissingLanguagesInMenuOrder)
{
    ScreenshotAnnotation a;
    a.titles = {{"en", "t"}};
    a.summaries = {{"en", "s"}};
    EXPECT_EQ(a.missingLanguages(), QStringList({"ru", "de", "fr", "es", "it"}));
    // German gets a title but an empty summary and stays in the list, while French gets both and
    // leaves it. A language needs both texts to count as present.
    a.titles.insert("de", "t");
    a.summaries.insert("de", "");
    a.titles.insert("fr", "t");
    a.summaries.insert("fr", "s");
    EXPECT_EQ(a.missingLanguages(), QStringList({"ru", "de", "es", "it"}));
}

TEST(ScreenshotAnnotation, SourceTitleAndSummary)
{
    ScreenshotAnnotation a = sample();
    EXPECT_EQ(a.sourceTitle(), QString("Login screen"));
    EXPECT_EQ(a.sourceSummary(), QString("A sign-in form."));
    // Titles exist in English and Russian, yet the result is absent: unlike text(), sourceTitle()
    // looks at the source language alone. Once an entry exists it is returned, even when empty.
    a.sourceLanguage = "de";
    EXPECT_FALSE(a.sourceTitle().has_value());
    a.titles.insert("de", "");
    EXPECT_EQ(a.sourceTitle(), QString(""));
}

TEST(ScreenshotAnnotation, RequiredKeysOnlyWhenOptionalsAreAbsent)
{
    const ScreenshotAnnotation a = sample();
    const QJsonObject json = QJsonDocument::fromJson(a.toJson()).object();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. An unset optional
    // leaves out its key altogether instead of writing null.
    EXPECT_EQ(json.keys(), QStringList({"categoryKey", "createdAt", "keywords", "sourceApp", "sourceLanguage",
                                        "summaries", "titles"}));
    EXPECT_EQ(ScreenshotAnnotation::fromJson(a.toJson()), a);
}

TEST(ScreenshotAnnotation, FullRecordRoundTrips)
{
    // Each optional field is set here. The line break and the Cyrillic letters in the recognised
    // text also have to survive JSON escaping.
    ScreenshotAnnotation a = sample();
    a.ocrText = QString::fromUtf8("Sign in\nПароль");
    a.generation = ScreenshotAnnotation::kCurrentGeneration;
    a.scene = ScreenshotSceneInfo{ScreenshotSceneKind::media, QString("Show"), QString("1:00 / 2:00"), {}, {}, true};
    a.personCount = 3;
    const QByteArray data = a.toJson();
    const auto decoded = ScreenshotAnnotation::fromJson(data);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, a);
    // Encoding the decoded record must give the same bytes, so a stored record does not change by
    // being read and written again.
    EXPECT_EQ(decoded->toJson(), data);
    const QJsonObject json = QJsonDocument::fromJson(data).object();
    // Ties kCurrentGeneration to 3: raising the constant makes this line fail and has to be
    // matched here.
    EXPECT_EQ(json.value("generation").toInteger(), 3);
    EXPECT_EQ(json.value("scene").toObject().value("kind").toString(), QString("media"));
}

TEST(ScreenshotAnnotation, DatesAreSecondsSince2001)
{
    // An offset of 0 must read as midnight UTC on 1 January 2001, not as the Unix epoch.
    const QByteArray zero = R"({"titles":{},"summaries":{},"sourceLanguage":"en","categoryKey":"general",)"
                            R"("keywords":[],"sourceApp":"","createdAt":0})";
    const auto decoded = ScreenshotAnnotation::fromJson(zero);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->createdAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));

    const ScreenshotAnnotation a = sample();
    const double seconds = QJsonDocument::fromJson(a.toJson()).object().value("createdAt").toDouble();
    // 2024-05-17 09:30:15.25 UTC is 737631015.25 s after the reference date.
    EXPECT_DOUBLE_EQ(seconds, 737631015.25);
}

TEST(ScreenshotAnnotation, NumbersUseADotWhateverTheLocale)
{
    GermanCLocale german;
    // Without this stop the test would pass under a decimal point and prove nothing.
    ASSERT_TRUE(german.usesDecimalComma()) << "a German C locale could not be set up";
    // A default-constructed QLocale copies the current default, so it has to be taken before
    // setDefault. Qt's default is separate from the C locale, which is why both are switched.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    const ScreenshotAnnotation a = sample();
    const QByteArray data = a.toJson();
    QLocale::setDefault(previous);

    // Looks at the raw bytes because a comma would split the number and make the JSON invalid. The
    // C locale is still German here, while Qt's default is already restored.
    EXPECT_TRUE(data.contains(R"("createdAt":737631015.25)")) << data.toStdString();
    EXPECT_EQ(ScreenshotAnnotation::fromJson(data), a);
    // Reading a fractional date under the same locale.
    const QByteArray fractional = R"({"titles":{},"summaries":{},"sourceLanguage":"en","categoryKey":"web",)"
                                  R"("keywords":[],"sourceApp":"","createdAt":1.5})";
    const auto read = ScreenshotAnnotation::fromJson(fractional);
    ASSERT_TRUE(read.has_value());
    // The offset 1.5 becomes one second and 500 ms; a parser that stopped at the dot would lose
    // the half second.
    EXPECT_EQ(read->createdAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), QTimeZone::utc()));
}

TEST(ScreenshotAnnotation, NullOptionalsReadAsAbsent)
{
    // Four optional keys hold null and must read like missing ones. The unknown key "future" must
    // not make the record fail.
    const QByteArray json = R"({"titles":{"en":"t"},"summaries":{"en":"s"},"sourceLanguage":"en",)"
                            R"("categoryKey":"web","keywords":["a"],"sourceApp":"App","createdAt":10,)"
                            R"("ocrText":null,"generation":null,"scene":null,"personCount":null,"future":1})";
    const auto a = ScreenshotAnnotation::fromJson(json);
    ASSERT_TRUE(a.has_value());
    EXPECT_FALSE(a->personCount.has_value());
    EXPECT_FALSE(a->ocrText.has_value());
    EXPECT_FALSE(a->generation.has_value());
    EXPECT_FALSE(a->scene.has_value());
    EXPECT_EQ(a->keywords, QStringList({"a"}));
}

TEST(ScreenshotAnnotation, MalformedRecordsDoNotDecode)
{
    // Leaves out the braces and the keywords, so a row can add its own keywords without writing
    // the key twice.
    const QByteArray base = R"("titles":{},"summaries":{},"sourceLanguage":"en","categoryKey":"web",)"
                            R"("sourceApp":"","createdAt":0)";
    // Wrong types are refused, not converted: "3" is no count and 2.5 no generation. 1e300 is a
    // valid JSON number but lies far outside the range of dates.
    const QByteArray bad[] = {
        "{" + base + "}",                                         // no keywords
        "{" + base + R"(,"keywords":null})",
        "{" + base + R"(,"keywords":[1]})",
        "{" + base + R"(,"keywords":[],"personCount":"3"})",
        "{" + base + R"(,"keywords":[],"generation":2.5})",
        "{" + base + R"(,"keywords":[],"ocrText":7})",
        "{" + base + R"(,"keywords":[],"scene":{"kind":"movie"}})", // a bad scene fails the record
        R"({"titles":{"en":1},"summaries":{},"sourceLanguage":"en","categoryKey":"web","sourceApp":"",)"
        R"("createdAt":0,"keywords":[]})",
        R"({"titles":{},"summaries":{},"sourceLanguage":"en","categoryKey":"web","sourceApp":"",)"
        R"("createdAt":"2024-01-01","keywords":[]})",
        R"({"titles":{},"summaries":{},"sourceLanguage":"en","categoryKey":"web","sourceApp":"",)"
        R"("createdAt":1e300,"keywords":[]})",
        "[1,2]",
        "not json",
    };
    for (const QByteArray& json : bad)
        EXPECT_FALSE(ScreenshotAnnotation::fromJson(json).has_value()) << json.toStdString();
    // The counterpart to the list: the same base with an empty keyword array decodes, so the rows
    // built on it fail because of what they add or lack.
    EXPECT_TRUE(ScreenshotAnnotation::fromJson("{" + base + R"(,"keywords":[]})").has_value());
}
