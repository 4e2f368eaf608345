#include "TesseractTextRecognizer.h"

#include "GlyphHeight.h"
#include "InlineOpenMp.h"
#include "LatinLanguageGuess.h"
#include "PageImage.h"
#include "TesseractEngines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace kestrum {

namespace {

// Letters whose typical height (GlyphHeight) is below this are read
// reliably only at twice their screen size; from it on (12-13 px interface
// fonts) they read as well at their own size. Beyond this many pixels the
// upscaled copy costs more than it gains.
constexpr int kMinGlyphHeight = 7;
constexpr qint64 kMaxUpscaledPixels = 16LL * 1024 * 1024;
// Tesseract refuses sides beyond 32767 pixels; larger images are shrunk.
constexpr int kMaxSide = 16384;
constexpr int kScreenDpi = 70;
// Clean text of the right script reads at 87-97 (prose at 95 and more);
// the wrong script's model gives its look-alikes 60-80.
constexpr float kRereadBelow = 90.0f;
// A reading in another script replaces the first only when clearly surer.
constexpr float kRereadMargin = 8.0f;
// A line read at least this surely is tried with the script's other
// languages before another script: measured, text of another Latin language
// read by English comes back at 65-90, Cyrillic read as Latin at 20-60.
constexpr float kLikelyOtherLanguage = 70.0f;
// The script's other languages share its letters: a smaller lead will do.
constexpr float kOtherLanguagesMargin = 4.0f;
// The same languages on the line alone, upscaled: the surer reading wins.
constexpr float kUpscaledMargin = 2.0f;
// A word read less surely than this, unknown to the dictionaries, makes a
// line worth reading with the script's other languages however sure the
// line as a whole: English reads "Größe" as "GréBe" in a line of 90.
constexpr float kUnsureWord = 85.0f;
// Words of fewer letters are too short to say that a language is missing.
constexpr int kMinUnknownWordLetters = 3;
// Below this the script detection is a guess and the wanted order stands.
constexpr float kMinScriptConfidence = 1.0f;
// A page is read in two strips at once when each is at least this many
// pixels high (at the image's own size): some ten lines of interface text.
// Below, a second thread gains less than it costs to start.
constexpr int kMinStripHeight = 150;

struct Prepared {
    // At the image's own size, for script detection.
    QImage original;
    // What the page is read from: the original, or upscaled twice.
    QImage grey;
    int scale = 1;
};

Prepared prepare(const QImage& image)
{
    Prepared p;
    p.original = image.convertToFormat(QImage::Format_Grayscale8);
    if (p.original.width() > kMaxSide || p.original.height() > kMaxSide)
        p.original = p.original.scaled(QSize(kMaxSide, kMaxSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Tesseract reads dark letters on a light ground; a dark theme is turned
    // round here once. Left to Tesseract, which tries every unsure line the
    // other way round too, a dark page took a third more time.
    if (PageImage::lightOnDark(p.original))
        p.original.invertPixels();
    p.grey = p.original;
    const qint64 pixels = qint64(p.original.width()) * p.original.height();
    // Upscaling costs twice the time and four times the page memory, so
    // only small letters get it (0: too little text to tell, upscaled).
    if (pixels * 4 <= kMaxUpscaledPixels && GlyphHeight::median(p.original) < kMinGlyphHeight) {
        p.scale = 2;
        p.grey = p.original.scaled(p.original.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return p;
}

QString withoutLineBreaks(const QString& text)
{
    QString line = text;
    while (!line.isEmpty() && (line.endsWith(QChar(u'\n')) || line.endsWith(QChar(u'\r'))))
        line.chop(1);
    line.replace(QChar(u'\n'), QChar(u' '));
    return line;
}

void setImage(tesseract::TessBaseAPI& api, const QImage& grey, int scale)
{
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
    api.SetSourceResolution(kScreenDpi * scale);
}


} // namespace

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath, Clock::duration idleRelease)
    : m_dataPath(dataPath.isEmpty() ? findDataPath() : std::move(dataPath))
    , m_engines(std::make_unique<TesseractEngines>(m_dataPath, idleRelease))
{
    InlineOpenMp::install();
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

QString TesseractTextRecognizer::tesseractLanguage(const QString& code)
{
    static const QHash<QString, QString> names{
        {"ru", "rus"},          {"en", "eng"},          {"de", "deu"}, {"fr", "fra"}, {"es", "spa"},
        {"it", "ita"},          {"pt", "por"},          {"zh-Hans", "chi_sim"},
        {"zh-Hant", "chi_tra"}, {"ja", "jpn"},          {"ko", "kor"}, {"ar", "ara"}, {"uk", "ukr"},
    };
    return names.value(code);
}

QString TesseractTextRecognizer::findDataPath()
{
    QStringList candidates;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        candidates << prefix << prefix + QStringLiteral("/tessdata");
    candidates << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")
               << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")
               << QStringLiteral("/usr/share/tessdata");
    for (const QString& dir : candidates) {
        if (!QDir(dir).entryList({QStringLiteral("*.traineddata")}, QDir::Files).isEmpty())
            return dir;
    }
    return QString();
}

QStringList TesseractTextRecognizer::installedLanguages(const QStringList& wanted) const
{
    QStringList installed;
    if (m_dataPath.isEmpty())
        return installed;
    for (const QString& code : wanted) {
        const QString name = tesseractLanguage(code);
        if (!name.isEmpty() && !installed.contains(code)
            && QFileInfo::exists(m_dataPath + QChar(u'/') + name + QStringLiteral(".traineddata")))
            installed << code;
    }
    return installed;
}

bool TesseractTextRecognizer::hasScriptDetection() const
{
    return !m_dataPath.isEmpty()
        && QFileInfo::exists(m_dataPath + QChar(u'/') + TesseractEngines::scriptDetection + QStringLiteral(".traineddata"));
}

QStringList TesseractTextRecognizer::loadedEngines() const
{
    return m_engines->loaded();
}

namespace {

QString languageSetName(const QStringList& codes)
{
    QStringList names;
    for (const QString& code : codes)
        names << TesseractTextRecognizer::tesseractLanguage(code);
    return names.join(QChar(u'+'));
}

} // namespace

QString TesseractTextRecognizer::detectScript(const QImage& grey, int scale) const
{
    if (!hasScriptDetection())
        return QString();
    const TesseractEngines::Lease lease = m_engines->lease(TesseractEngines::scriptDetection);
    tesseract::TessBaseAPI* api = lease.api();
    if (!api)
        return QString();
    api->SetPageSegMode(tesseract::PSM_OSD_ONLY);
    setImage(*api, grey, scale);
    int degrees = 0;
    float orientationConfidence = 0;
    const char* script = nullptr;
    float scriptConfidence = 0;
    const bool found = api->DetectOrientationScript(&degrees, &orientationConfidence, &script, &scriptConfidence);
    if (!found || !script || scriptConfidence < kMinScriptConfidence)
        return QString();
    return RecognitionScripts::fromDetected(QString::fromLatin1(script));
}

namespace {

// Whether a word is one the language's dictionary does not know and long
// enough that another language might.
bool isUnknownWord(const tesseract::ResultIterator& it)
{
    if (it.WordIsFromDictionary())
        return false;
    std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_WORD));
    if (!text)
        return false;
    int letters = 0;
    for (const QChar c : QString::fromUtf8(text.get()))
        letters += c.isLetter() ? 1 : 0;
    return letters >= kMinUnknownWordLetters;
}

} // namespace

bool TesseractTextRecognizer::mostlyFarFromSure(const QList<Line>& lines)
{
    const auto far = std::count_if(lines.begin(), lines.end(),
                                   [](const Line& line) { return line.confidence < kLikelyOtherLanguage; });
    return far * 2 > lines.size();
}

float TesseractTextRecognizer::meanConfidence(const QList<Line>& lines)
{
    if (lines.isEmpty())
        return 0;
    float sum = 0;
    for (const Line& line : lines)
        sum += line.confidence;
    return sum / float(lines.size());
}

std::optional<QList<TesseractTextRecognizer::Line>>
TesseractTextRecognizer::readStrip(const QStringList& languages, const QImage& strip, int scale, int instance) const
{
    const TesseractEngines::Lease lease = m_engines->lease(languageSetName(languages), instance);
    tesseract::TessBaseAPI* api = lease.api();
    if (!api)
        return std::nullopt;
    api->SetPageSegMode(tesseract::PSM_AUTO);
    setImage(*api, strip, scale);
    QList<Line> lines;
    if (api->Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
        std::optional<Line> line;
        const auto finish = [&] {
            if (line && !line->text.trimmed().isEmpty())
                lines << *line;
            line.reset();
        };
        if (it && !it->Empty(tesseract::RIL_WORD)) {
            do {
                if (!line || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                    finish();
                    std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                    line.emplace();
                    line->text = withoutLineBreaks(QString::fromUtf8(text ? text.get() : ""));
                    line->confidence = it->Confidence(tesseract::RIL_TEXTLINE);
                    int left = 0, top = 0, right = 0, bottom = 0;
                    if (it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                        line->box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
                }
                if (isUnknownWord(*it)) {
                    line->unknownWords = true;
                    if (it->Confidence(tesseract::RIL_WORD) < kUnsureWord)
                        line->unsureUnknownWord = true;
                }
            } while (it->Next(tesseract::RIL_WORD));
            finish();
        }
    }
    return lines;
}

std::optional<QList<TesseractTextRecognizer::Line>>
TesseractTextRecognizer::readPage(const QStringList& languages, const QImage& grey, int scale,
                                  const StripWork& work) const
{
    const QList<int> cuts = PageImage::cutRows(grey, kMinStripHeight * scale);
    if (cuts.isEmpty())
        return readStrip(languages, grey, scale, 0);
    // Strips cut along bands without ink, so that the page's lines are whole
    // in one or another, read by two threads with an engine each. More
    // strips than threads: a thread takes the next strip when it is free,
    // and the first strips' unsure lines are known early.
    const QList<int> edges = QList<int>{0} + cuts + QList<int>{grey.height()};
    const size_t count = size_t(edges.size() - 1);
    // Each thread fills its own elements.
    std::vector<std::optional<QList<Line>>> strips(count);
    std::atomic<size_t> next = 0;
    const auto readStrips = [&](int instance) {
        for (size_t i = next++; i < count; i = next++) {
            const int top = edges.at(qsizetype(i));
            const QImage strip(grey.constScanLine(top), grey.width(), edges.at(qsizetype(i) + 1) - top,
                               grey.bytesPerLine(), QImage::Format_Grayscale8);
            strips[i] = readStrip(languages, strip, scale, instance);
            if (!strips[i])
                continue;
            for (Line& line : *strips[i]) {
                if (!line.box.isEmpty())
                    line.box.translate(0, top);
            }
            if (work.read)
                work.read(*strips[i]);
            if (work.between)
                work.between(instance);
        }
    };
    std::thread helper([&] {
        omp_set_max_active_levels(0);
        readStrips(1);
    });
    readStrips(0);
    helper.join();
    std::optional<QList<Line>> page;
    for (std::optional<QList<Line>>& strip : strips) {
        if (!strip)
            continue;
        if (!page)
            page.emplace();
        page->append(std::move(*strip));
    }
    return page;
}

std::optional<TesseractTextRecognizer::Line> TesseractTextRecognizer::readLine(const QStringList& languages,
                                                                                const QImage& lineImage, int scale,
                                                                                const QRect& box, int instance) const
{
    if (lineImage.width() < 3 || lineImage.height() < 3)
        return std::nullopt;
    const TesseractEngines::Lease lease = m_engines->lease(languageSetName(languages), instance);
    tesseract::TessBaseAPI* api = lease.api();
    if (!api)
        return std::nullopt;
    api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    setImage(*api, lineImage, scale);
    std::optional<Line> line;
    if (api->Recognize(nullptr) == 0) {
        std::unique_ptr<char[]> text(api->GetUTF8Text());
        if (text) {
            line = Line{withoutLineBreaks(QString::fromUtf8(text.get())).trimmed(), float(api->MeanTextConf()), box,
                        false};
            std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
            if (it && !it->Empty(tesseract::RIL_WORD)) {
                do {
                    if (isUnknownWord(*it)) {
                        line->unknownWords = true;
                        if (it->Confidence(tesseract::RIL_WORD) < kUnsureWord)
                            line->unsureUnknownWord = true;
                    }
                } while (it->Next(tesseract::RIL_WORD));
            }
        }
    }
    return line;
}

QStringList TesseractTextRecognizer::recognizeLines(const QImage& image, const QStringList& languages) const
{
    return recognize(image, languages).lines;
}

bool TesseractTextRecognizer::needsRereading(const Line& line)
{
    return (line.confidence < kRereadBelow || line.unsureUnknownWord) && !line.box.isEmpty();
}

QStringList TesseractTextRecognizer::firstRereadLanguages(const Line& line, const Rereading& plan)
{
    // The first step of reread(), without reading.
    if (!needsRereading(line))
        return {};
    if (line.confidence >= kLikelyOtherLanguage && line.unknownWords && !plan.others.isEmpty()
        && (line.confidence < kRereadBelow || line.unsureUnknownWord)) {
        const QString guess =
            plan.others.size() > 1 ? LatinLanguageGuess::of(line.text, plan.leading + plan.others) : QString();
        if (guess.isEmpty())
            return plan.others;
        if (!plan.leading.contains(guess))
            return {guess};
    }
    const bool otherScript =
        line.confidence < kRereadBelow && (line.confidence < kLikelyOtherLanguage || line.unknownWords);
    return otherScript ? plan.nextLeading : QStringList();
}

TesseractTextRecognizer::Used TesseractTextRecognizer::reread(Line& line, const Rereading& plan,
                                                              bool helper) const
{
    // Unsure lines are read again, alone: with the next script's languages
    // when they look like another script, and, if still unsure with words the
    // dictionaries do not know, with the other languages of the script that
    // read the line best (these first when the line was read nearly surely);
    // then, if the page was not upscaled, upscaled. Readings are compared at
    // the page's scale: an upscaled line reads surer whatever its language.
    Used used;
    const int s = plan.scale;
    QImage lineImage = plan.page->copy(line.box.adjusted(-4 * s, -3 * s, 4 * s, 3 * s).intersected(plan.page->rect()));
    // A line in a dark panel of a light page: its own ground decides.
    if (PageImage::lightOnDark(lineImage))
        lineImage.invertPixels();
    int lineScale = s;
    const auto surer = [&](const QStringList& languages, float margin) {
        // The helper thread reads the page's languages with their second engine.
        const int instance = helper && languages == plan.leading ? 1 : 0;
        std::optional<Line> other = readLine(languages, lineImage, lineScale, line.box, instance);
        if (!other || other->text.isEmpty() || other->confidence <= line.confidence + margin)
            return false;
        line = *other;
        return true;
    };
    bool inNext = false;
    QStringList reader = plan.leading;
    const auto tryOthers = [&](bool next) {
        const QStringList& others = next ? plan.nextOthers : plan.others;
        const bool worth = line.unknownWords && (line.confidence < kRereadBelow || line.unsureUnknownWord);
        if (!worth || others.isEmpty())
            return false;
        // The line's common words may name its language: none of the others
        // when it is one the page was read with, else the one to read it with
        // before all of them.
        const QStringList& readWith = next ? plan.nextLeading : plan.leading;
        const QString guess = others.size() > 1 ? LatinLanguageGuess::of(line.text, readWith + others) : QString();
        if (readWith.contains(guess))
            return false;
        QList<QStringList> tries;
        if (!guess.isEmpty())
            tries << QStringList{guess};
        tries << others;
        for (const QStringList& languages : std::as_const(tries)) {
            if (surer(languages, kOtherLanguagesMargin)) {
                for (const QString& code : languages)
                    used.insert(code);
                reader = languages;
                return true;
            }
        }
        return false;
    };
    // A nearly sure reading with words the dictionaries do not know is
    // mostly another language of the same script; a far less sure one,
    // another script. A line whose every word the dictionaries know, or that
    // the same script's other languages read surer, is in that script.
    const bool othersFirst = line.confidence >= kLikelyOtherLanguage;
    const bool sameScript = othersFirst && tryOthers(false);
    const bool otherScript = !sameScript && line.confidence < kRereadBelow
        && (line.confidence < kLikelyOtherLanguage || line.unknownWords);
    if (otherScript && !plan.nextLeading.isEmpty() && surer(plan.nextLeading, kRereadMargin)) {
        for (const QString& code : plan.nextLeading)
            used.insert(code);
        inNext = true;
        reader = plan.nextLeading;
    }
    if (!othersFirst || inNext)
        tryOthers(inNext);
    // A page read at its own size: the line once more, upscaled, with the
    // languages that read it.
    if (line.confidence < kRereadBelow && s == 1) {
        lineImage = lineImage.scaled(lineImage.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        lineScale = 2;
        surer(reader, kUpscaledMargin);
    }
    return used;
}

TextRecognition TesseractTextRecognizer::recognize(const QImage& image, const QStringList& languages) const
{
    TextRecognition result;
    if (image.isNull() || image.width() < 3 || image.height() < 3)
        return result;
    QList<RecognitionScripts::ScriptSet> scripts = RecognitionScripts::group(installedLanguages(languages));
    if (scripts.isEmpty())
        return result;

    // The effect of OMP_THREAD_LIMIT=1, which the OpenMP runtime only reads
    // when it is loaded, before main: with no active parallel level every
    // OpenMP region runs on its calling thread. Tesseract's thread teams spin
    // while they wait and, measured, cost three times the processor time and
    // up to three times the wall time on a busy machine. The setting belongs
    // to the calling thread, so it is made on every thread that recognises.
    omp_set_max_active_levels(0);

    const Prepared prepared = prepare(image);
    const auto planFor = [&] {
        Rereading plan;
        plan.page = &prepared.grey;
        plan.scale = prepared.scale;
        plan.leading = RecognitionScripts::leading(scripts.first());
        plan.others = RecognitionScripts::others(scripts.first());
        if (scripts.size() > 1) {
            plan.nextLeading = RecognitionScripts::leading(scripts.at(1));
            plan.nextOthers = RecognitionScripts::others(scripts.at(1));
        }
        return plan;
    };
    // The engines that the unsure lines of the strips read so far will be
    // read again with are loaded at once, on the engines' own thread, while
    // the rest of the page is read: on a first screenshot they are not
    // loaded yet, and loading one takes as long as reading several lines.
    const Rereading firstPlan = planFor();
    const auto loadAhead = [&](const QList<Line>& lines) {
        for (const Line& line : lines) {
            const QStringList needed = firstRereadLanguages(line, firstPlan);
            if (!needed.isEmpty())
                m_engines->loadAhead(languageSetName(needed));
        }
    };
    // Unsure lines are read again between strips, each by the thread whose
    // engines suit it (as below), so that a thread with fewer of them reads
    // more strips. Not those of a strip most of which reads far from surely:
    // the page may be read again with another script.
    std::mutex pendingMutex;
    QList<Line*> pendingFar, pendingNear;
    Used usedEarly;
    StripWork work;
    work.read = [&](QList<Line>& lines) {
        loadAhead(lines);
        if (mostlyFarFromSure(lines))
            return;
        const std::lock_guard lock(pendingMutex);
        for (Line& line : lines) {
            if (needsRereading(line))
                (line.confidence >= kLikelyOtherLanguage ? pendingNear : pendingFar) << &line;
        }
    };
    // A line whose engine is still loading waits for the page's end: the
    // thread reads the next strip meanwhile.
    const auto ready = [&](const Line& line) {
        const QStringList needed = firstRereadLanguages(line, firstPlan);
        return needed.isEmpty() || m_engines->isLoaded(languageSetName(needed));
    };
    work.between = [&](int instance) {
        QList<Line*>& mine = instance == 0 ? pendingFar : pendingNear;
        for (;;) {
            Line* line = nullptr;
            {
                const std::lock_guard lock(pendingMutex);
                const auto it = std::find_if(mine.begin(), mine.end(), [&](const Line* l) { return ready(*l); });
                if (it == mine.end())
                    return;
                line = *it;
                mine.erase(it);
            }
            const Used used = reread(*line, firstPlan, instance == 1);
            line->reread = true;
            const std::lock_guard lock(pendingMutex);
            usedEarly |= used;
        }
    };
    std::optional<QList<Line>> page =
        readPage(RecognitionScripts::leading(scripts.first()), prepared.grey, prepared.scale, work);
    if (!page) {
        TesseractEngines::returnFreedMemory();
        return result;
    }
    // Most text is in the interface language's script. When most lines
    // read far from surely it is not: script detection picks the script
    // and the page is read again with it, if that reads surer. At the
    // image's own size: a quarter of the work of the upscaled copy, and
    // measured surer of the script.
    if (scripts.size() > 1 && mostlyFarFromSure(*page)) {
        const QString detected = detectScript(prepared.original, 1);
        const auto it = std::find_if(scripts.begin(), scripts.end(),
                                     [&](const RecognitionScripts::ScriptSet& s) { return s.script == detected; });
        if (it != scripts.end() && it != scripts.begin()) {
            std::optional<QList<Line>> other =
                readPage(RecognitionScripts::leading(*it), prepared.grey, prepared.scale);
            if (other && meanConfidence(*other) > meanConfidence(*page)) {
                page = std::move(other);
                std::rotate(scripts.begin(), it, it + 1);
                usedEarly.clear();
            }
        }
    }

    const Rereading plan = planFor();
    // Lines read nearly surely go to the script's other languages first,
    // the others to the next script: two engines, one on each thread.
    QList<Line*> nearlySure, farFromSure;
    for (Line& line : *page) {
        if (needsRereading(line) && !line.reread)
            (line.confidence >= kLikelyOtherLanguage ? nearlySure : farFromSure) << &line;
    }
    Used used = usedEarly;
    const auto rereadAll = [&](const QList<Line*>& lines, bool helper) {
        Used all;
        for (Line* line : lines)
            all |= reread(*line, plan, helper);
        return all;
    };
    if (!nearlySure.isEmpty() && !farFromSure.isEmpty()) {
        Used helperUsed;
        std::thread helper([&] {
            omp_set_max_active_levels(0);
            helperUsed = rereadAll(nearlySure, true);
        });
        used |= rereadAll(farFromSure, false);
        helper.join();
        used |= helperUsed;
    } else {
        used |= rereadAll(nearlySure.isEmpty() ? farFromSure : nearlySure, false);
    }

    result.languages << plan.leading;
    for (const QString& code : plan.others + plan.nextLeading + plan.nextOthers) {
        if (used.contains(code))
            result.languages << code;
    }
    for (const Line& line : *page)
        result.lines << line.text;
    result.script = RecognitionScripts::dominantScript(result.lines);
    TesseractEngines::returnFreedMemory();
    return result;
}

void TesseractTextRecognizer::preload(const QStringList& languages) const
{
    const QList<RecognitionScripts::ScriptSet> scripts = RecognitionScripts::group(installedLanguages(languages));
    if (scripts.isEmpty())
        return;
    omp_set_max_active_levels(0);
    // Both engines a page is read with.
    const QString set = languageSetName(RecognitionScripts::leading(scripts.first()));
    m_engines->lease(set, 0);
    m_engines->lease(set, 1);
}

} // namespace kestrum
