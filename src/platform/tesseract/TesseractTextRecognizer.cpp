#include "TesseractTextRecognizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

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

QString withoutLineBreak(QString line)
{
    while (!line.isEmpty() && (line.endsWith(QChar(u'\n')) || line.endsWith(QChar(u'\r'))))
        line.chop(1);
    return line;
}

} // namespace

struct TesseractTextRecognizer::Engine {
    std::mutex mutex;
    tesseract::TessBaseAPI api;
    bool ready = false;
};

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath)
    : m_dataPath(dataPath.isEmpty() ? findDataPath() : std::move(dataPath))
{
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
        if (!name.isEmpty() && QFileInfo::exists(m_dataPath + QChar(u'/') + name + QStringLiteral(".traineddata")))
            installed << code;
    }
    return installed;
}

std::shared_ptr<TesseractTextRecognizer::Engine> TesseractTextRecognizer::engineFor(const QString& languageSet) const
{
    std::shared_ptr<Engine> engine;
    {
        std::lock_guard lock(m_enginesMutex);
        auto& slot = m_engines[languageSet];
        if (!slot)
            slot = std::make_shared<Engine>();
        engine = slot;
    }
    return engine;
}

QStringList TesseractTextRecognizer::recognizeLines(const QImage& image, const QStringList& languages) const
{
    if (image.isNull() || image.width() < 3 || image.height() < 3)
        return {};
    QStringList names;
    for (const QString& code : installedLanguages(languages))
        names << tesseractLanguage(code);
    if (names.isEmpty())
        return {};
    const QString languageSet = names.join(QChar(u'+'));

    // The effect of OMP_THREAD_LIMIT=1, which the OpenMP runtime only reads
    // when it is loaded, before main: with no active parallel level every
    // OpenMP region runs on its calling thread. Tesseract's thread teams spin
    // while they wait and, measured, cost three times the processor time and
    // up to three times the wall time on a busy machine. The setting belongs
    // to the calling thread, so it is made on every thread that recognises.
    omp_set_max_active_levels(0);

    const Prepared prepared = prepare(image);
    const std::shared_ptr<Engine> engine = engineFor(languageSet);
    std::lock_guard lock(engine->mutex);
    if (!engine->ready) {
        const QByteArray path = QFile::encodeName(m_dataPath);
        const QByteArray langs = languageSet.toLatin1();
        if (engine->api.Init(path.constData(), langs.constData(), tesseract::OEM_LSTM_ONLY) != 0)
            return {}; // tried again on the next call
        engine->api.SetVariable("debug_file", "/dev/null");
        engine->api.SetPageSegMode(tesseract::PSM_AUTO);
        engine->ready = true;
    }

    tesseract::TessBaseAPI& api = engine->api;
    api.SetImage(prepared.grey.constBits(), prepared.grey.width(), prepared.grey.height(), 1,
                 static_cast<int>(prepared.grey.bytesPerLine()));
    api.SetSourceResolution(kScreenDpi * prepared.scale);
    QStringList lines;
    if (api.Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!text)
                    continue;
                const QString line = withoutLineBreak(QString::fromUtf8(text.get()));
                if (!line.isEmpty())
                    lines << line;
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
    }
    api.Clear();
    return lines;
}

} // namespace kestrum
