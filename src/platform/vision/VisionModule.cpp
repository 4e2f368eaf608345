#include "VisionModule.h"

#include "VisionModuleAbi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <dlfcn.h>

namespace kestrum {

VisionModule& VisionModule::shared()
{
    // Never destroyed: at exit the module's own static objects (Tesseract's,
    // OpenCV's) are torn down before a static of ours would delete the
    // backends that still use them.
    static VisionModule* const module = new VisionModule(defaultPath(QCoreApplication::applicationDirPath()));
    return *module;
}

QString VisionModule::defaultPath(const QString& programDir)
{
    const QString name = QLatin1String(kVisionModuleFileName);
    const QString beside = programDir + QLatin1Char('/') + name;
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(programDir + QStringLiteral("/" KESTRUM_VISION_MODULE_DIR_FROM_BINDIR "/") + name);
}

VisionModule::VisionModule(QString path)
    : m_path(std::move(path))
{
}

// The module stays mapped: the backends' code lives in it, and it is never
// unloaded.
VisionModule::~VisionModule() = default;

void VisionModule::load() const
{
    std::call_once(m_loaded, [this] {
        m_handle = ::dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* error = ::dlerror();
            m_why = error ? QString::fromLocal8Bit(error) : QStringLiteral("cannot load %1").arg(m_path);
        } else {
            using Abi = int (*)();
            using MakeRecognizer = TextRecognizer* (*)();
            using MakeDetector = PersonDetector* (*)();
            const auto abi = reinterpret_cast<Abi>(::dlsym(m_handle, "kestrum_vision_abi"));
            const auto makeRecognizer =
                reinterpret_cast<MakeRecognizer>(::dlsym(m_handle, "kestrum_vision_create_text_recognizer"));
            const auto makeDetector =
                reinterpret_cast<MakeDetector>(::dlsym(m_handle, "kestrum_vision_create_person_detector"));
            if (!abi || abi() != kVisionModuleAbi || !makeRecognizer || !makeDetector) {
                m_why = QStringLiteral("%1 belongs to another build").arg(m_path);
            } else {
                m_textRecognizer.reset(makeRecognizer());
                m_personDetector.reset(makeDetector());
            }
        }
        if (!m_why.isEmpty())
            std::fprintf(stderr, "kestrum: no text recognition or person detection: %s\n", qPrintable(m_why));
    });
}

const TextRecognizer* VisionModule::textRecognizer() const
{
    load();
    return m_textRecognizer.get();
}

const PersonDetector* VisionModule::personDetector() const
{
    load();
    return m_personDetector.get();
}

QString VisionModule::why() const
{
    load();
    return m_why;
}

DeferredTextRecognizer::DeferredTextRecognizer(const VisionModule& module)
    : m_module(module)
{
}

QStringList DeferredTextRecognizer::recognizeLines(const QImage& image, const QStringList& languages) const
{
    const TextRecognizer* recognizer = m_module.textRecognizer();
    return recognizer ? recognizer->recognizeLines(image, languages) : QStringList();
}

TextRecognition DeferredTextRecognizer::recognize(const QImage& image, const QStringList& languages) const
{
    const TextRecognizer* recognizer = m_module.textRecognizer();
    return recognizer ? recognizer->recognize(image, languages) : TextRecognition{};
}

void DeferredTextRecognizer::preload(const QStringList& languages) const
{
    if (const TextRecognizer* recognizer = m_module.textRecognizer())
        recognizer->preload(languages);
}

DeferredPersonDetector::DeferredPersonDetector(const VisionModule& module)
    : m_module(module)
{
}

int DeferredPersonDetector::countPersons(const QImage& image) const
{
    const PersonDetector* detector = m_module.personDetector();
    return detector ? detector->countPersons(image) : 0;
}

} // namespace kestrum
