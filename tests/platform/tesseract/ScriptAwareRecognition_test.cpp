/*
 * Draws short texts into images, reads them with the real Tesseract recognizer and compares the
 * result with what was drawn. A Sample goes through render() to the recognizer, together with the
 * language list derived from its interface language, and expectedText() gives the string against
 * which the accuracy is measured. The first tests share one recognizer and check script, languages
 * and accents. The later ones build their own, because they look at which engines are loaded or
 * released and engines left from another test would spoil that.
 */
#include "core/capture/VisionImageAnalysisService.h"
#include "platform/tesseract/TesseractTextRecognizer.h"
#include "ReadingAccuracy.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

using namespace kestrum;
using kestrum::test::characterAccuracy;

namespace {

// What a test image shows and how: rows of cells (one cell is plain text),
// a font, a pixel size and a theme.
struct Sample {
    const char* name;
    // Sets the order of the languages asked for, not the language of the text: several samples
    // differ in the two on purpose.
    const char* interfaceLanguage;
    QList<QStringList> rows;
    // From here on the fields have defaults, so a sample can stop after its rows. Samples are
    // filled by position, so a new field belongs at the end.
    const char* family = "DejaVu Sans";
    int pixelSize = 14;
    bool dark = false;
    bool grid = false;
};

// Lays the rows out as a table with common column widths, so that plain lines and real tables take
// the same path. It returns an RGB image and leaves any conversion to the recognizer.
QImage render(const Sample& sample)
{
    QFont font(QString::fromLatin1(sample.family));
    font.setPixelSize(sample.pixelSize);
    const QFontMetrics metrics(font);
    const int lineHeight = sample.pixelSize * 2;
    // The longest row sets the number of columns, and shorter rows simply leave the last ones
    // unused. The result is dereferenced at once, so a sample needs at least one row.
    const int columns = int(std::max_element(sample.rows.begin(), sample.rows.end(),
                                             [](const QStringList& a, const QStringList& b) { return a.size() < b.size(); })
                                ->size());
    // Each column is as wide as its widest cell plus one pixel size of padding on either side,
    // measured with the font that draws it.
    QList<int> widths(columns, 0);
    for (const QStringList& row : sample.rows) {
        for (int c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(row[c]) + 2 * sample.pixelSize);
    }
    int width = 40;
    for (int w : widths)
        width += w;
    // A margin of 20 pixels runs around the table. The height decides whether a page can be read
    // in strips: at 14 pixels, 4 rows give 4 * 28 + 40 = 152 and 24 rows give 712.
    QImage image(std::max(width, 400), int(sample.rows.size()) * lineHeight + 40, QImage::Format_RGB32);
    image.fill(sample.dark ? QColor(32, 33, 36) : QColor(250, 250, 250));
    QPainter p(&image);
    p.setFont(font);
    const QColor ink = sample.dark ? QColor(225, 225, 225) : QColor(25, 25, 25);
    for (int r = 0; r < sample.rows.size(); ++r) {
        const int top = 20 + r * lineHeight;
        int x = 20;
        for (int c = 0; c < sample.rows[r].size(); ++c) {
            // Set again for each cell, because the grid below changes the pen.
            p.setPen(ink);
            // The rectangle starts one pixel size inside the cell but keeps the full column width.
            // The text still ends before the next column, since the width includes padding for
            // both sides.
            p.drawText(QRect(x + sample.pixelSize, top, widths[c], lineHeight), Qt::AlignVCenter | Qt::AlignLeft,
                       sample.rows[r][c]);
            if (sample.grid) {
                p.setPen(sample.dark ? QColor(90, 90, 95) : QColor(200, 200, 205));
                p.drawRect(x, top, widths[c], lineHeight);
            }
            x += widths[c];
        }
    }
    return image;
}

// Cells and rows are joined by single spaces. The accuracy measure turns every run of white space
// into one space, so line breaks and code indentation in a reading cost nothing.
QString expectedText(const Sample& sample)
{
    QStringList lines;
    for (const QStringList& row : sample.rows)
        lines << row.join(QChar(u' '));
    return lines.join(QChar(u' '));
}

// Goes through UCS-4 so that a character stored as a surrogate pair is counted once and by its own
// script.
qsizetype lettersOf(const QString& text, QChar::Script script)
{
    qsizetype n = 0;
    for (const char32_t c : text.toUcs4())
        n += QChar::script(c) == script ? 1 : 0;
    return n;
}

// Kana and Hangul count as well as Han, so a Latin line misread by any of these engines is
// noticed. The first such character settles it.
bool hasCjk(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        const QChar::Script s = QChar::script(c);
        if (s == QChar::Script_Han || s == QChar::Script_Hiragana || s == QChar::Script_Katakana
            || s == QChar::Script_Hangul)
            return true;
    }
    return false;
}

// Built at first use and kept until the program ends, so the tests that only look at readings
// don't load the same engines again. Tests that check loadedEngines() must not use it.
const TesseractTextRecognizer& recognizer()
{
    static const TesseractTextRecognizer instance;
    return instance;
}

TextRecognition read(const Sample& sample)
{
    return recognizer().recognize(render(sample),
                                  VisionImageAnalysisService::recognitionLanguages(sample.interfaceLanguage));
}

const QList<Sample>& latinSamples()
{
    // The first entry is also what the release tests read, with the languages of an English user,
    // so it should stay a plain English text. The others vary accents, font, size, theme and grid,
    // and one puts code before a Russian user, where Latin letters could be taken for Cyrillic
    // look-alikes.
    static const QList<Sample> samples{
        {"English light", "en", {{"Open the settings of the window to change the font size."},
                                 {"The quarterly report is due on Friday, please review the draft."}}},
        {"German dark serif", "de", {{QString::fromUtf8("Heute ist es bewölkt und kühl.")},
                                     {QString::fromUtf8("Über die Größe der Schriftart lässt sich streiten.")}},
         "DejaVu Serif", 18, true},
        {"French", "fr", {{QString::fromUtf8("Élève, garçon, où, déjà vu.")},
                          {QString::fromUtf8("Ouvrez les paramètres de la fenêtre.")}}, "DejaVu Sans", 16},
        {"Spanish dark", "es", {{QString::fromUtf8("Mañana: café, niño y señor.")},
                                {QString::fromUtf8("Abra la configuración de la ventana.")}}, "DejaVu Sans", 14, true},
        {"Italian serif", "it", {{QString::fromUtf8("Città, perché, più, virtù.")},
                                 {QString::fromUtf8("Apri le impostazioni della finestra.")}}, "DejaVu Serif", 24},
        {"code read by a Russian user", "ru", {{"def fibonacci(n: int) -> int:"},
                                               {"    if n < 2:"},
                                               {"        return n"},
                                               {"    return fibonacci(n - 1) + fibonacci(n - 2)"}},
         "DejaVu Sans Mono", 14},
        {"code dark", "en", {{"for (auto& item : items) {"}, {"    total += item.value();"}, {"}"}},
         "DejaVu Sans Mono", 12, true},
        {"table", "en", {{"Region", "Q1", "Q2", "Q3"}, {"North", "1,204", "1,310", "1,422"},
                         {"South", "980", "1,002", "995"}},
         "DejaVu Sans", 14, false, true},
    };
    return samples;
}

} // namespace

// Every Latin image reads in Latin letters, whichever interface language
// leads, with its accents; the worst image still reads nearly all characters.
TEST(ScriptAwareRecognition, LatinTextReadsInLatinWithItsAccents)
{
    // Only the lowest accuracy is held to the limit, after the loop, so one poor image doesn't
    // hide the figures of the others. The name stays empty if every reading is perfect.
    double worst = 1.0;
    QString worstName;
    for (const Sample& sample : latinSamples()) {
        const TextRecognition result = read(sample);
        const QString text = result.lines.join(QChar(u'\n'));
        const double accuracy = characterAccuracy(expectedText(sample), text);
        std::cout << sample.name << ": " << accuracy << " [" << result.languages.join(',').toStdString() << "]\n";
        EXPECT_EQ(result.script, QString("Latin")) << sample.name << ": " << text.toStdString();
        // One wrong letter is enough to fail here, where the accuracy limit alone would let a few
        // look-alikes pass.
        EXPECT_EQ(lettersOf(text, QChar::Script_Cyrillic), 0) << sample.name << ": " << text.toStdString();
        EXPECT_FALSE(hasCjk(text)) << sample.name << ": " << text.toStdString();
        EXPECT_FALSE(result.languages.contains("zh-Hans") || result.languages.contains("ja")) << sample.name;
        if (accuracy < worst) {
            worst = accuracy;
            worstName = QString::fromLatin1(sample.name);
        }
    }
    // At 0.95 a text of 100 characters may need at most five single-character edits.
    EXPECT_GE(worst, 0.95) << "worst: " << worstName.toStdString();
}

// The page is read with the interface language and English first; lines
// in another Latin language are read again with the others and keep their
// accents.
TEST(ScriptAwareRecognition, OtherLatinLanguagesKeepTheirAccentsForAnEnglishUser)
{
    // Every sample asks for the languages of an English user, and the second column names the one
    // that must be added to reach the accents.
    const struct {
        Sample sample;
        const char* language;
    } cases[] = {
        {{"German", "en", {{QString::fromUtf8("Heute ist es bewölkt und kühl.")},
                           {QString::fromUtf8("Über die Größe der Schriftart lässt sich streiten.")}}}, "de"},
        {{"German, larger", "en", {{"The quarterly report is due on Friday."},
                                   {QString::fromUtf8("Die Größe der Schriftart ändern.")}}, "DejaVu Sans", 19}, "de"},
        {{"French", "en", {{QString::fromUtf8("Élève, garçon, où, déjà vu.")},
                           {QString::fromUtf8("Ouvrez les paramètres de la fenêtre.")}}, "DejaVu Serif", 16}, "fr"},
        {{"Spanish", "en", {{QString::fromUtf8("Mañana: café, niño y señor.")},
                            {QString::fromUtf8("Abra la configuración de la ventana.")}}, "DejaVu Sans", 14, true}, "es"},
    };
    for (const auto& c : cases) {
        const TextRecognition result = read(c.sample);
        const QString text = result.lines.join(QChar(u'\n'));
        EXPECT_EQ(result.script, QString("Latin")) << c.sample.name << ": " << text.toStdString();
        // On a list, startsWith() compares the whole first entry: English must lead the result
        // even where no line is English, and the language of the lines must follow somewhere after
        // it.
        EXPECT_TRUE(result.languages.startsWith("en") && result.languages.contains(c.language))
            << c.sample.name << ": " << result.languages.join(',').toStdString();
        EXPECT_GE(characterAccuracy(expectedText(c.sample), text), 0.95) << c.sample.name << ": " << text.toStdString();
    }
}

TEST(ScriptAwareRecognition, CyrillicTextReadsInCyrillic)
{
    // The two samples ask for opposite language orders but expect the same outcome, with ru
    // leading the result in both.
    const Sample samples[] = {
        {"Russian dark", "ru", {{QString::fromUtf8("Привет! Я посмотрел документ, всё выглядит хорошо.")},
                                {QString::fromUtf8("Настройки окна и размер шрифта.")}}, "DejaVu Sans", 14, true},
        // An English interface does not turn Russian into Latin look-alikes.
        {"Russian for an English user", "en", {{QString::fromUtf8("Сохранить изменения в документе?")},
                                               {QString::fromUtf8("Выберите папку для резервной копии.")}},
         "DejaVu Serif", 18},
    };
    for (const Sample& sample : samples) {
        const TextRecognition result = read(sample);
        const QString text = result.lines.join(QChar(u'\n'));
        EXPECT_EQ(result.script, QString("Cyrillic")) << sample.name << ": " << text.toStdString();
        EXPECT_TRUE(result.languages.startsWith("ru")) << result.languages.join(',').toStdString();
        // Holds because neither text contains a Latin letter, not even in a name. A new sample
        // here has to keep to that.
        EXPECT_EQ(lettersOf(text, QChar::Script_Latin), 0) << sample.name << ": " << text.toStdString();
        EXPECT_GE(characterAccuracy(expectedText(sample), text), 0.95) << sample.name << ": " << text.toStdString();
    }
}

// Lines of the other script are read again with its languages: each line
// comes back in its own letters.
TEST(ScriptAwareRecognition, MixedEnglishAndRussianLinesEachKeepTheirScript)
{
    // The scripts alternate line by line, so no block of neighbouring lines can be read again as a
    // whole.
    const Sample sample{"mixed", "en",
                        {{"The quarterly report is due on Friday."},
                         {QString::fromUtf8("Привет! Я посмотрел документ, всё выглядит хорошо.")},
                         {"Please review the draft before Monday."},
                         {QString::fromUtf8("Настройки окна и размер шрифта.")}}};
    std::mutex foundMutex;
    QStringList found;
    const TextRecognition result = recognizer().recognize(
        render(sample), VisionImageAnalysisService::recognitionLanguages(sample.interfaceLanguage),
        [&](const QStringList& languages) {
            // The lock allows the callback to come from a reading thread. The list is compared
            // only after recognize() has returned.
            const std::lock_guard lock(foundMutex);
            found << languages;
        });
    // Stops the test on a wrong count, since the loop below indexes four lines and pairs each with
    // the row it was drawn from.
    ASSERT_EQ(result.lines.size(), 4) << result.lines.join('\n').toStdString();
    // A page too low for strips tells its languages while its lines are read again.
    EXPECT_EQ(found, QStringList({"ru"}));
    for (int i = 0; i < 4; ++i) {
        const QString& line = result.lines[i];
        // Rows 1 and 3 are the Russian ones; each line is checked for letters of the opposite
        // script.
        const bool russian = i % 2 == 1;
        EXPECT_EQ(lettersOf(line, russian ? QChar::Script_Latin : QChar::Script_Cyrillic), 0) << line.toStdString();
        // A single line gets more room than the whole text: the first has 38 characters, so 0.9
        // allows three wrong ones where 0.95 would allow just one.
        EXPECT_GE(characterAccuracy(sample.rows[i].join(' '), line), 0.9) << line.toStdString();
    }
    EXPECT_TRUE(result.languages.contains("en") && result.languages.contains("ru"))
        << result.languages.join(',').toStdString();
    EXPECT_GE(characterAccuracy(expectedText(sample), result.lines.join(' ')), 0.95);
}

// Only what the text needs is loaded: the interface language and English,
// not the other Latin languages, no script detection and no Cyrillic or CJK
// engine for a German user.
TEST(ScriptAwareRecognition, PreloadsOnlyTheInterfaceLanguagesScript)
{
    const TesseractTextRecognizer local;
    local.preload(VisionImageAnalysisService::recognitionLanguages("de"));
    const QStringList loaded = local.loadedEngines();
    // One entry with a plus sign is a single engine that holds both languages, unlike the separate
    // "deu" and "eng" entries expected further down. The whole list is compared, so any additional
    // engine fails the test.
    EXPECT_EQ(loaded, QStringList({"deu+eng"}));
}

// Idle engines are let go, and loaded again when an image needs them.
TEST(ScriptAwareRecognition, ReleasesIdleEnginesAndLoadsThemAgain)
{
    // A delay of 200 milliseconds keeps the test short. The first argument is left as an empty
    // string.
    const TesseractTextRecognizer local(QString(), std::chrono::milliseconds(200));
    const QStringList languages = VisionImageAnalysisService::recognitionLanguages("en");
    // The first round ends with no engine loaded, so the second can succeed only by loading one
    // again.
    for (int round = 0; round < 2; ++round) {
        const TextRecognition result = local.recognize(render(latinSamples().first()), languages);
        EXPECT_EQ(result.script, QString("Latin"));
        EXPECT_GE(characterAccuracy(expectedText(latinSamples().first()), result.lines.join(' ')), 0.95);
        // Polls until the list is empty and gives up after 30 seconds, so a slow machine passes
        // and a quick one hardly waits.
        EXPECT_TRUE(QTest::qWaitFor([&] { return local.loadedEngines().isEmpty(); }, 30000))
            << local.loadedEngines().join(' ').toStdString();
    }
}

// The releaser never takes an engine from under a reading: with a release
// delay of nothing, concurrent readings still all succeed.
TEST(ScriptAwareRecognition, ReleasingIsSafeWhileReading)
{
    const TesseractTextRecognizer local(QString(), std::chrono::milliseconds(0));
    const QImage image = render(latinSamples().first());
    const QStringList languages = VisionImageAnalysisService::recognitionLanguages("en");
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread can write its own element
    // without a lock. They are read only after every join.
    std::vector<QString> texts(3);
    // The index is captured by value, because the loop changes it while earlier threads may still
    // be running.
    for (size_t i = 0; i < texts.size(); ++i)
        threads.emplace_back([&, i] { texts[i] = local.recognize(image, languages).lines.join(' '); });
    for (std::thread& t : threads)
        t.join();
    for (const QString& text : texts)
        EXPECT_GE(characterAccuracy(expectedText(latinSamples().first()), text), 0.95) << text.toStdString();
}

// German lines for an English user load German alone, not every other
// Latin language: their common words say which one they need.
TEST(ScriptAwareRecognition, LoadsOnlyTheOtherLanguageTheLinesNeed)
{
    const TesseractTextRecognizer local;
    const Sample sample{"German", "en", {{QString::fromUtf8("Heute ist es bewölkt und kühl.")},
                                         {QString::fromUtf8("Über die Größe der Schriftart lässt sich streiten.")}}};
    const TextRecognition result =
        local.recognize(render(sample), VisionImageAnalysisService::recognitionLanguages(sample.interfaceLanguage));
    EXPECT_GE(characterAccuracy(expectedText(sample), result.lines.join(' ')), 0.95)
        << result.lines.join('\n').toStdString();
    // The languages come in reading order, English first and then the one the lines called for.
    // The engines below are listed by Tesseract's own codes, with deu before eng.
    EXPECT_EQ(result.languages, QStringList({"en", "de"}));
    EXPECT_EQ(local.loadedEngines(), QStringList({"deu", "eng"}));
}

// A page tall enough to be read in strips by two threads: the engines its
// unsure lines need are loaded while the rest is read, and only those; the
// languages that read lines better are told before the reading ends, once.
TEST(ScriptAwareRecognition, ATallPageLoadsAheadOnlyTheEnginesItsLinesNeed)
{
    const QString english = QStringLiteral("The quarterly report is due on Friday, please review the draft.");
    // The two lists differ in naming and order: Russian is ru after en among the languages, but
    // rus after eng among the engines.
    const struct {
        const char* name;
        QString other;
        QStringList languages;
        QStringList engines;
    } cases[] = {
        {"English alone", english, {"en"}, {"eng"}},
        {"with German", QString::fromUtf8("Die Größe der Schriftart lässt sich in den Einstellungen ändern."),
         {"en", "de"}, {"deu", "eng"}},
        {"with Russian", QString::fromUtf8("Привет! Я посмотрел документ, всё выглядит хорошо."), {"en", "ru"},
         {"eng", "rus"}},
    };
    for (const auto& c : cases) {
        Sample sample{c.name, "en", {}};
        // Even rows are English and odd ones use the other text, so lines of both kinds are spread
        // over the whole page. In the first case both texts are the same, which makes all 24 rows
        // English.
        for (int i = 0; i < 24; ++i)
            sample.rows << QStringList{i % 2 == 0 ? english : c.other};
        const QImage page = render(sample);
        // Guards the premise of the test: 712 pixels leave about 178 for each of four strips. With
        // fewer rows or smaller type the page could be read whole and the checks below would prove
        // less.
        ASSERT_GE(page.height(), 600) << "four strips of at least 150 pixels";
        const TesseractTextRecognizer local;
        std::mutex foundMutex;
        QStringList found;
        const TextRecognition result =
            local.recognize(page, VisionImageAnalysisService::recognitionLanguages(sample.interfaceLanguage),
                            [&](const QStringList& languages) {
                                const std::lock_guard lock(foundMutex);
                                found << languages;
                            });
        EXPECT_GE(characterAccuracy(expectedText(sample), result.lines.join(' ')), 0.95)
            << c.name << ": " << result.lines.join('\n').toStdString();
        // Shows that no line is lost, split or read twice where two strips meet.
        EXPECT_EQ(result.lines.size(), sample.rows.size()) << c.name;
        EXPECT_EQ(result.languages, c.languages) << c.name;
        EXPECT_EQ(local.loadedEngines(), c.engines) << c.name;
        // Leaves out the leading en, which needs no announcement: nothing is expected for English
        // alone, and de or ru for the others. Calls are appended to one flat list, so telling a
        // language twice would fail.
        EXPECT_EQ(found, c.languages.mid(1)) << c.name;
    }
}
