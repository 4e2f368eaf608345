#pragma once

#include "platform/IdleRelease.h"
#include "platform/PersonDetector.h"
#include "platform/TextRecognizer.h"

#include <QSet>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>

namespace kestrum {

// Loads the text-recognition and person-detection backends from their module
// on first use, and keeps them for the rest of the run; the module is never
// unloaded while they live. When the module cannot be loaded, both are missing
// and why() says why. Once the backends have not been called for
// `idleRelease`, the code of the module and of the libraries it brought in
// (Tesseract, Leptonica, OpenCV and theirs) is dropped from memory until the
// next call.
class VisionModule {
public:
    // The module of the running program (defaultPath of its folder).
    static VisionModule& shared();
    // Beside the program in a build tree; in an installed tree, in the
    // program's library folder (lib/kestrum, found relative to `programDir`
    // so that the installed tree may move). The installed place when neither
    // exists, so that why() names it.
    static QString defaultPath(const QString& programDir);
    // The default comes just after the recognition engines' release (a
    // minute after their last use), which runs their code once more.
    explicit VisionModule(QString path, std::chrono::milliseconds idleRelease = std::chrono::seconds(62));
    ~VisionModule();
    VisionModule(const VisionModule&) = delete;
    VisionModule& operator=(const VisionModule&) = delete;

    const TextRecognizer* textRecognizer() const;
    const PersonDetector* personDetector() const;
    QString why() const;
    // The files that loading the module mapped: the module and the libraries
    // it needs that the program had not loaded.
    QSet<QString> libraries() const;
    // Held by a call into the backends from its start to its end; the code
    // stays while one runs.
    IdleRelease::Use use() const;

private:
    void load() const;

    QString m_path;
    mutable QSet<QString> m_libraries;
    mutable std::once_flag m_loaded;
    mutable void* m_handle = nullptr;
    mutable std::unique_ptr<TextRecognizer> m_textRecognizer;
    mutable std::unique_ptr<PersonDetector> m_personDetector;
    mutable QString m_why;
    // Last: stopped before the list of libraries it drops goes.
    mutable IdleRelease m_idle;
};

// Forward to the module's backends, loading it on their first call; without
// the module they read nothing and count no one.
class DeferredTextRecognizer : public TextRecognizer {
public:
    explicit DeferredTextRecognizer(const VisionModule& module = VisionModule::shared());
    QStringList recognizeLines(const QImage& image, const QStringList& languages) const override;
    using TextRecognizer::recognize;
    TextRecognition recognize(const QImage& image, const QStringList& languages,
                              const LanguagesFound& found) const override;
    // Loads the module too.
    void preload(const QStringList& languages) const override;

private:
    const VisionModule& m_module;
};

class DeferredPersonDetector : public PersonDetector {
public:
    explicit DeferredPersonDetector(const VisionModule& module = VisionModule::shared());
    int countPersons(const QImage& image) const override;

private:
    const VisionModule& m_module;
};

} // namespace kestrum
