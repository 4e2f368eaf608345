#include "VisionModule.h"

#include "MappedCode.h"
#include "VisionModuleAbi.h"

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

VisionModule::VisionModule(QString path, std::chrono::milliseconds idleRelease)
    : m_path(std::move(path))
    , m_idleRelease(idleRelease)
{
}

// The module stays mapped: the backends' code lives in it, and it is never
// unloaded.
VisionModule::~VisionModule()
{
    {
        std::lock_guard lock(m_idleMutex);
        m_stopping = true;
    }
    m_idleWake.notify_all();
    if (m_dropper.joinable())
        m_dropper.join();
}

void VisionModule::beginUse() const
{
    std::lock_guard lock(m_idleMutex);
    ++m_callsRunning;
    m_usedSinceDrop = true;
}

void VisionModule::endUse() const
{
    {
        std::lock_guard lock(m_idleMutex);
        --m_callsRunning;
        m_lastUse = std::chrono::steady_clock::now();
    }
    m_idleWake.notify_all();
}

QSet<QString> VisionModule::libraries() const
{
    load();
    return m_libraries;
}

// Unloading the module is not safe (the libraries' thread-local data and exit
// handlers outlive it), but their code pages, some 20 MB resident after a
// screenshot, can go: Tesseract's engines and their memory are released after
// the same idle time.
void VisionModule::dropCodeWhenIdle() const
{
    std::unique_lock lock(m_idleMutex);
    while (!m_stopping) {
        // A call longer than the idle time must not lose its code midway.
        if (!m_usedSinceDrop || m_callsRunning > 0) {
            m_idleWake.wait(lock);
            continue;
        }
        const auto due = m_lastUse + m_idleRelease;
        if (std::chrono::steady_clock::now() < due) {
            m_idleWake.wait_until(lock, due);
            continue;
        }
        m_usedSinceDrop = false;
        MappedCode::dropCode(m_libraries);
    }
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
            if (!abi || abi() != kVisionModuleAbi || !makeRecognizer || !makeDetector) {
                m_why = QStringLiteral("%1 belongs to another build").arg(m_path);
            } else {
                m_textRecognizer.reset(makeRecognizer());
                m_personDetector.reset(makeDetector());
                auto known = librariesByPath.find(m_path);
                if (known == librariesByPath.end())
                    known = librariesByPath.insert(m_path, MappedCode::files() - before);
                m_libraries = *known;
                m_dropper = std::thread([this] { dropCodeWhenIdle(); });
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

namespace {

// Marks a call into the module's backends from its start to its end.
class Use {
public:
    explicit Use(const VisionModule& module)
        : m_module(module)
    {
        m_module.beginUse();
    }
    ~Use() { m_module.endUse(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    const VisionModule& m_module;
};

} // namespace

QStringList DeferredTextRecognizer::recognizeLines(const QImage& image, const QStringList& languages) const
{
    const TextRecognizer* recognizer = m_module.textRecognizer();
    const Use use(m_module);
    return recognizer ? recognizer->recognizeLines(image, languages) : QStringList();
}

TextRecognition DeferredTextRecognizer::recognize(const QImage& image, const QStringList& languages,
                                                  const LanguagesFound& found) const
{
    const TextRecognizer* recognizer = m_module.textRecognizer();
    const Use use(m_module);
    return recognizer ? recognizer->recognize(image, languages, found) : TextRecognition{};
}

void DeferredTextRecognizer::preload(const QStringList& languages) const
{
    const Use use(m_module);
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
    const Use use(m_module);
    return detector ? detector->countPersons(image) : 0;
}

} // namespace kestrum
