#include "TesseractTextRecognizer.h"

#include "GlyphHeight.h"
#include "InlineOpenMp.h"
#include "LineRereader.h"
#include "PageImage.h"
#include "TesseractEngines.h"
#include "TesseractLanguages.h"
#include "TesseractLineReader.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <thread>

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
// Below this the script detection is a guess and the wanted order stands.
constexpr float kMinScriptConfidence = 1.0f;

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

// Whether more than half the lines read far from surely.
bool mostlyFarFromSure(const QList<RecognizedLine>& lines)
{
    const auto far = std::count_if(lines.begin(), lines.end(), [](const RecognizedLine& line) {
        return line.confidence < LineRereader::kLikelyOtherLanguage;
    });
    return far * 2 > lines.size();
}

// Whether a reading of the page with another script names more of its
// words and reads more of its text: a code page, whose identifiers no
// dictionary knows, read in another script's look-alike letters can come
// out surer per line but with half its lines gone.
bool readsMoreOfThePage(const QList<RecognizedLine>& other, const QList<RecognizedLine>& page)
{
    qint64 otherWords = 0, otherKnown = 0, pageWords = 0, pageKnown = 0, otherLetters = 0, pageLetters = 0;
    for (const RecognizedLine& line : other) {
        otherWords += line.longWords;
        otherKnown += line.knownWords;
        otherLetters += line.text.size();
    }
    for (const RecognizedLine& line : page) {
        pageWords += line.longWords;
        pageKnown += line.knownWords;
        pageLetters += line.text.size();
    }
    if (otherLetters * 10 < pageLetters * 9)
        return false;
    return otherWords == 0 || pageWords == 0 || otherKnown * pageWords > pageKnown * otherWords;
}

float meanConfidence(const QList<RecognizedLine>& lines)
{
    if (lines.isEmpty())
        return 0;
    float sum = 0;
    for (const RecognizedLine& line : lines)
        sum += line.confidence;
    return sum / float(lines.size());
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath, Clock::duration idleRelease)
    : m_dataPath(dataPath.isEmpty() ? findDataPath() : std::move(dataPath))
    , m_engines(std::make_unique<TesseractEngines>(m_dataPath, idleRelease))
    , m_reader(std::make_unique<const TesseractLineReader>(*m_engines))
    , m_rereader(std::make_unique<const LineRereader>(*m_reader))
{
    InlineOpenMp::install();
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

QString TesseractTextRecognizer::tesseractLanguage(const QString& code)
{
    return TesseractLanguages::name(code);
}

QString TesseractTextRecognizer::findDataPath()
{
    QStringList candidates;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        candidates << prefix << prefix + QStringLiteral("/tessdata");
    candidates << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")
               << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata") << QStringLiteral("/usr/share/tessdata");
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
           && QFileInfo::exists(m_dataPath + QChar(u'/') + TesseractEngines::scriptDetection
                                + QStringLiteral(".traineddata"));
}

QStringList TesseractTextRecognizer::loadedEngines() const
{
    return m_engines->loaded();
}

QString TesseractTextRecognizer::detectScript(const QImage& grey, int scale) const
{
    if (!hasScriptDetection())
        return QString();
    const TesseractEngines::Lease lease = m_engines->lease(TesseractEngines::scriptDetection);
    tesseract::TessBaseAPI* api = lease.api();
    if (!api)
        return QString();
    api->SetPageSegMode(tesseract::PSM_OSD_ONLY);
    TesseractLineReader::setImage(*api, grey, scale);
    int degrees = 0;
    float orientationConfidence = 0;
    const char* script = nullptr;
    float scriptConfidence = 0;
    const bool found = api->DetectOrientationScript(&degrees, &orientationConfidence, &script, &scriptConfidence);
    if (!found || !script || scriptConfidence < kMinScriptConfidence)
        return QString();
    return RecognitionScripts::fromDetected(QString::fromLatin1(script));
}

QStringList TesseractTextRecognizer::recognizeLines(const QImage& image, const QStringList& languages) const
{
    return recognize(image, languages).lines;
}

TextRecognition TesseractTextRecognizer::recognize(const QImage& image, const QStringList& languages,
                                                   const LanguagesFound& found) const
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
        RereadPlan plan;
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
    const RereadPlan firstPlan = planFor();
    const auto loadAhead = [&](const QList<RecognizedLine>& lines) {
        for (const RecognizedLine& line : lines) {
            const QStringList needed = LineRereader::firstRereadLanguages(line, firstPlan);
            if (!needed.isEmpty())
                m_engines->loadAhead(TesseractLanguages::setName(needed));
        }
    };
    // Unsure lines are read again between strips, each by the thread whose
    // engines suit it (as below), so that a thread with fewer of them reads
    // more strips. Not those of a strip most of which reads far from surely:
    // the page may be read again with another script.
    std::mutex pendingMutex;
    QList<RecognizedLine*> pendingFar, pendingNear;
    LineRereader::Used usedEarly;
    // Each language that read a line better is told once, as soon as it did.
    LineRereader::Used reported;
    const auto report = [&](const LineRereader::Used& used) {
        QStringList news;
        {
            const std::lock_guard lock(pendingMutex);
            for (const QString& code : used) {
                if (!reported.contains(code))
                    news << code;
            }
            reported |= used;
        }
        if (found && !news.isEmpty())
            found(news);
    };
    TesseractLineReader::StripWork work;
    work.read = [&](QList<RecognizedLine>& lines) {
        loadAhead(lines);
        if (mostlyFarFromSure(lines))
            return;
        const std::lock_guard lock(pendingMutex);
        for (RecognizedLine& line : lines) {
            if (LineRereader::needsRereading(line))
                (line.confidence >= LineRereader::kLikelyOtherLanguage ? pendingNear : pendingFar) << &line;
        }
    };
    // A line whose engine is still loading waits while the thread has a
    // strip left to read; a thread with none waits for the engine instead,
    // or the other thread would read all of them after the page alone.
    const auto ready = [&](const RecognizedLine& line) {
        const QStringList needed = LineRereader::firstRereadLanguages(line, firstPlan);
        return needed.isEmpty() || m_engines->isLoaded(TesseractLanguages::setName(needed));
    };
    work.between = [&](int instance, bool last) {
        QList<RecognizedLine*>& mine = instance == 0 ? pendingFar : pendingNear;
        for (;;) {
            RecognizedLine* line = nullptr;
            {
                const std::lock_guard lock(pendingMutex);
                const auto it =
                    std::find_if(mine.begin(), mine.end(), [&](const RecognizedLine* l) { return last || ready(*l); });
                if (it == mine.end())
                    return;
                line = *it;
                mine.erase(it);
            }
            const LineRereader::Used used = m_rereader->reread(*line, firstPlan, instance == 1);
            line->reread = true;
            {
                const std::lock_guard lock(pendingMutex);
                usedEarly |= used;
            }
            report(used);
        }
    };
    std::optional<QList<RecognizedLine>> page =
        m_reader->readPage(RecognitionScripts::leading(scripts.first()), prepared.grey, prepared.scale, work);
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
            std::optional<QList<RecognizedLine>> other =
                m_reader->readPage(RecognitionScripts::leading(*it), prepared.grey, prepared.scale);
            if (other && meanConfidence(*other) > meanConfidence(*page) && readsMoreOfThePage(*other, *page)) {
                page = std::move(other);
                std::rotate(scripts.begin(), it, it + 1);
                usedEarly.clear();
            }
        }
    }

    const RereadPlan plan = planFor();
    // Lines read nearly surely go to the script's other languages first,
    // the others to the next script: two engines, one on each thread.
    QList<RecognizedLine*> nearlySure, farFromSure;
    for (RecognizedLine& line : *page) {
        if (LineRereader::needsRereading(line) && !line.reread)
            (line.confidence >= LineRereader::kLikelyOtherLanguage ? nearlySure : farFromSure) << &line;
    }
    LineRereader::Used used = usedEarly;
    const auto rereadAll = [&](const QList<RecognizedLine*>& lines, bool helper) {
        LineRereader::Used all;
        for (RecognizedLine* line : lines) {
            const LineRereader::Used used = m_rereader->reread(*line, plan, helper);
            report(used);
            all |= used;
        }
        return all;
    };
    if (!nearlySure.isEmpty() && !farFromSure.isEmpty()) {
        LineRereader::Used helperUsed;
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
    for (const RecognizedLine& line : *page)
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
    const QString set = TesseractLanguages::setName(RecognitionScripts::leading(scripts.first()));
    m_engines->lease(set, 0);
    m_engines->lease(set, 1);
}

} // namespace kestrum
