#include "VisionModule.h"

#include "MappedCode.h"
#include "VisionModuleAbi.h"
#include "platform/HeapTrim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

// Unloading the module is not safe (the libraries' thread-local data and exit
// handlers outlive it), but their code pages, some 20 MB resident after a
// screenshot, can go: Tesseract's engines and their memory are released after
// the same idle time. The module stays mapped: the backends' code lives in
// it.
VisionModule::VisionModule(QString path, std::chrono::milliseconds idleRelease)
    : m_path(std::move(path))
    , m_idle(idleRelease, [this] {
        if (!m_libraries.isEmpty())
            MappedCode::dropCode(m_libraries);
    })
{
}

VisionModule::~VisionModule() = default;

IdleRelease::Use VisionModule::use() const
{
    return IdleRelease::Use(m_idle);
}

QSet<QString> VisionModule::libraries() const
{
    load();
    return m_libraries;
}

void VisionModule::load() const
{
    std::call_once(m_loaded, [this] {
        // The module of a path is loaded once per process, whatever the
        // number of VisionModule objects; so is what it brings in.
        static std::mutex librariesMutex;
        static QHash<QString, QSet<QString>> librariesByPath;
        std::lock_guard librariesLock(librariesMutex);
        const QSet<QString> before = MappedCode::files();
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
            const auto setHeapTrim =
                reinterpret_cast<void (*)(HeapTrim::Trim)>(::dlsym(m_handle, "kestrum_vision_set_heap_trim"));
            if (!abi || abi() != kVisionModuleAbi || !makeRecognizer || !makeDetector || !setHeapTrim) {
                m_why = QStringLiteral("%1 belongs to another build").arg(m_path);
            } else {
                setHeapTrim(&HeapTrim::trim);
                m_textRecognizer.reset(makeRecognizer());
                m_personDetector.reset(makeDetector());
                auto known = librariesByPath.find(m_path);
                if (known == librariesByPath.end())
                    known = librariesByPath.insert(m_path, MappedCode::files() - before);
                m_libraries = *known;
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
    const IdleRelease::Use use = m_module.use();
    return recognizer ? recognizer->recognizeLines(image, languages) : QStringList();
}

TextRecognition DeferredTextRecognizer::recognize(const QImage& image, const QStringList& languages,
                                                  const LanguagesFound& found) const
{
    const TextRecognizer* recognizer = m_module.textRecognizer();
    const IdleRelease::Use use = m_module.use();
    return recognizer ? recognizer->recognize(image, languages, found) : TextRecognition{};
}

void DeferredTextRecognizer::preload(const QStringList& languages) const
{
    const IdleRelease::Use use = m_module.use();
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
    const IdleRelease::Use use = m_module.use();
    return detector ? detector->countPersons(image) : 0;
}

} // namespace kestrum
