#include "TesseractTextRecognizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <malloc.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace kestrum {

namespace {

// Interface text is read reliably only at twice its screen size; beyond this
// many pixels the upscaled copy costs more than it gains.
constexpr qint64 kMaxUpscaledPixels = 16LL * 1024 * 1024;
// Tesseract refuses sides beyond 32767 pixels; larger images are shrunk.
constexpr int kMaxSide = 16384;
constexpr int kScreenDpi = 70;
// Clean text of the right script reads at 87-97 (prose at 95 and more);
// the wrong script's model gives its look-alikes 60-80.
constexpr float kRereadBelow = 90.0f;
// A reading in another script replaces the first only when clearly surer.
constexpr float kRereadMargin = 8.0f;
// Below this the script detection is a guess and the wanted order stands.
constexpr float kMinScriptConfidence = 1.0f;
const QString kScriptDetection = QStringLiteral("osd");

struct Prepared {
    QImage grey;
    int scale = 1;
};

Prepared prepare(const QImage& image)
{
    Prepared p;
    p.grey = image.convertToFormat(QImage::Format_Grayscale8);
    const qint64 pixels = qint64(p.grey.width()) * p.grey.height();
    if (pixels * 4 <= kMaxUpscaledPixels) {
        p.scale = 2;
        p.grey = p.grey.scaled(p.grey.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (p.grey.width() > kMaxSide || p.grey.height() > kMaxSide) {
        p.grey = p.grey.scaled(QSize(kMaxSide, kMaxSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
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

// Freed engine and page memory goes back to the system, not only to the
// allocator's free lists, so that the process shrinks after a capture.
void returnFreedMemory()
{
    ::malloc_trim(0);
}

} // namespace

struct TesseractTextRecognizer::Engine {
    explicit Engine(QString languageSet)
        : languages(std::move(languageSet))
    {
    }

    const QString languages;
    std::mutex mutex;
    // Null until loaded and once released.
    std::unique_ptr<tesseract::TessBaseAPI> api;
    std::atomic<bool> loaded = false;
    TesseractTextRecognizer::Clock::time_point lastUsed;
};

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath, Clock::duration idleRelease)
    : m_dataPath(dataPath.isEmpty() ? findDataPath() : std::move(dataPath))
    , m_idleRelease(idleRelease)
    , m_releaser([this] { releaseIdleEngines(); })
{
}

TesseractTextRecognizer::~TesseractTextRecognizer()
{
    {
        std::lock_guard lock(m_enginesMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_releaser.join();
}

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
        && QFileInfo::exists(m_dataPath + QChar(u'/') + kScriptDetection + QStringLiteral(".traineddata"));
}

QStringList TesseractTextRecognizer::loadedEngines() const
{
    QStringList sets;
    std::lock_guard lock(m_enginesMutex);
    for (const auto& [languages, engine] : m_engines) {
        if (engine->loaded)
            sets << languages;
    }
    return sets;
}

std::shared_ptr<TesseractTextRecognizer::Engine> TesseractTextRecognizer::engineFor(const QString& languageSet) const
{
    std::lock_guard lock(m_enginesMutex);
    auto& slot = m_engines[languageSet];
    if (!slot)
        slot = std::make_shared<Engine>(languageSet);
    return slot;
}

namespace {

// The engine's API, loading it first; null when it cannot be loaded (tried
// again on the next use). The engine's mutex is held.
tesseract::TessBaseAPI* loadedApi(const QString& dataPath, const QString& languages,
                                  std::unique_ptr<tesseract::TessBaseAPI>& api, std::atomic<bool>& loaded)
{
    if (api)
        return api.get();
    auto fresh = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray path = QFile::encodeName(dataPath);
    const QByteArray langs = languages.toLatin1();
    // Script detection needs the older engine; reading uses the LSTM one.
    const auto mode = languages == kScriptDetection ? tesseract::OEM_TESSERACT_ONLY : tesseract::OEM_LSTM_ONLY;
    if (fresh->Init(path.constData(), langs.constData(), mode) != 0)
        return nullptr;
    fresh->SetVariable("debug_file", "/dev/null");
    api = std::move(fresh);
    loaded = true;
    return api.get();
}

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
    const std::shared_ptr<Engine> engine = engineFor(kScriptDetection);
    std::unique_lock lock(engine->mutex);
    tesseract::TessBaseAPI* api = loadedApi(m_dataPath, engine->languages, engine->api, engine->loaded);
    if (!api)
        return QString();
    api->SetPageSegMode(tesseract::PSM_OSD_ONLY);
    setImage(*api, grey, scale);
    int degrees = 0;
    float orientationConfidence = 0;
    const char* script = nullptr;
    float scriptConfidence = 0;
    const bool found = api->DetectOrientationScript(&degrees, &orientationConfidence, &script, &scriptConfidence);
    api->Clear();
    engine->lastUsed = Clock::now();
    lock.unlock();
    m_wake.notify_all();
    if (!found || !script || scriptConfidence < kMinScriptConfidence)
        return QString();
    return RecognitionScripts::fromDetected(QString::fromLatin1(script));
}

std::optional<QList<TesseractTextRecognizer::Line>>
TesseractTextRecognizer::readPage(const RecognitionScripts::ScriptSet& set, const QImage& grey, int scale) const
{
    const std::shared_ptr<Engine> engine = engineFor(languageSetName(set.languages));
    std::unique_lock lock(engine->mutex);
    tesseract::TessBaseAPI* api = loadedApi(m_dataPath, engine->languages, engine->api, engine->loaded);
    if (!api)
        return std::nullopt;
    api->SetPageSegMode(tesseract::PSM_AUTO);
    setImage(*api, grey, scale);
    QList<Line> lines;
    if (api->Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
        if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!text)
                    continue;
                Line line;
                line.text = withoutLineBreaks(QString::fromUtf8(text.get()));
                if (line.text.trimmed().isEmpty())
                    continue;
                line.confidence = it->Confidence(tesseract::RIL_TEXTLINE);
                int left = 0, top = 0, right = 0, bottom = 0;
                if (it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    line.box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
                lines << line;
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
    }
    api->Clear();
    engine->lastUsed = Clock::now();
    lock.unlock();
    m_wake.notify_all();
    return lines;
}

std::optional<TesseractTextRecognizer::Line> TesseractTextRecognizer::readLine(const RecognitionScripts::ScriptSet& set,
                                                                                const QImage& grey, int scale,
                                                                                const QRect& box) const
{
    const QRect area = box.adjusted(-4 * scale, -3 * scale, 4 * scale, 3 * scale).intersected(grey.rect());
    if (area.width() < 3 || area.height() < 3)
        return std::nullopt;
    const std::shared_ptr<Engine> engine = engineFor(languageSetName(set.languages));
    std::unique_lock lock(engine->mutex);
    tesseract::TessBaseAPI* api = loadedApi(m_dataPath, engine->languages, engine->api, engine->loaded);
    if (!api)
        return std::nullopt;
    api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    setImage(*api, grey, scale);
    api->SetRectangle(area.x(), area.y(), area.width(), area.height());
    std::optional<Line> line;
    if (api->Recognize(nullptr) == 0) {
        std::unique_ptr<char[]> text(api->GetUTF8Text());
        if (text)
            line = Line{withoutLineBreaks(QString::fromUtf8(text.get())).trimmed(), float(api->MeanTextConf()), box};
    }
    api->Clear();
    engine->lastUsed = Clock::now();
    lock.unlock();
    m_wake.notify_all();
    return line;
}

QStringList TesseractTextRecognizer::recognizeLines(const QImage& image, const QStringList& languages) const
{
    return recognize(image, languages).lines;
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
    if (scripts.size() > 1) {
        const QString detected = detectScript(prepared.grey, prepared.scale);
        const auto it = std::find_if(scripts.begin(), scripts.end(),
                                     [&](const RecognitionScripts::ScriptSet& s) { return s.script == detected; });
        if (it != scripts.end() && it != scripts.begin())
            std::rotate(scripts.begin(), it, it + 1);
    }

    std::optional<QList<Line>> page = readPage(scripts.first(), prepared.grey, prepared.scale);
    if (!page) {
        returnFreedMemory();
        return result;
    }
    result.languages = scripts.first().languages;
    if (scripts.size() > 1) {
        bool usedNext = false;
        for (Line& line : *page) {
            if (line.confidence >= kRereadBelow || line.box.isEmpty())
                continue;
            const std::optional<Line> other = readLine(scripts.at(1), prepared.grey, prepared.scale, line.box);
            if (other && !other->text.isEmpty() && other->confidence > line.confidence + kRereadMargin) {
                line.text = other->text;
                usedNext = true;
            }
        }
        if (usedNext)
            result.languages << scripts.at(1).languages;
    }
    for (const Line& line : *page)
        result.lines << line.text;
    result.script = RecognitionScripts::dominantScript(result.lines);
    returnFreedMemory();
    return result;
}

void TesseractTextRecognizer::preload(const QStringList& languages) const
{
    const QList<RecognitionScripts::ScriptSet> scripts = RecognitionScripts::group(installedLanguages(languages));
    if (scripts.isEmpty())
        return;
    const auto load = [this](const QString& languageSet) {
        const std::shared_ptr<Engine> engine = engineFor(languageSet);
        std::unique_lock lock(engine->mutex);
        if (loadedApi(m_dataPath, engine->languages, engine->api, engine->loaded))
            engine->lastUsed = Clock::now();
    };
    omp_set_max_active_levels(0);
    load(languageSetName(scripts.first().languages));
    if (scripts.size() > 1 && hasScriptDetection())
        load(kScriptDetection);
    m_wake.notify_all();
}

void TesseractTextRecognizer::releaseIdleEngines()
{
    std::unique_lock lock(m_enginesMutex);
    while (!m_stopping) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        bool released = false;
        for (auto it = m_engines.begin(); it != m_engines.end();) {
            Engine& engine = *it->second;
            std::unique_lock use(engine.mutex, std::try_to_lock);
            if (!use.owns_lock()) {
                // At work: its use ends with a wake-up.
                ++it;
                continue;
            }
            if (!engine.api) {
                ++it;
                continue;
            }
            if (now - engine.lastUsed >= m_idleRelease) {
                engine.api.reset();
                engine.loaded = false;
                released = true;
                use.unlock();
                it = m_engines.erase(it);
                continue;
            }
            next = std::min(next, engine.lastUsed + m_idleRelease);
            ++it;
        }
        if (released)
            returnFreedMemory();
        if (next == Clock::time_point::max())
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, next);
    }
}

} // namespace kestrum
