/*
 * Turns UTF-8 text into an analysed stream with an lttoolbox processor that reads from memory.
 * analyse() takes the waiting spare or builds a processor, uses it once, destroys it and requests
 * a replacement, which m_builder makes later through buildSpare(); m_idle gives up the spare and
 * the file's bytes through drop(). m_mutex guards the bytes, m_spareMutex the spare and its
 * request flag, and the process-wide processorMutex() covers building, analysis and deletion. No
 * two of these are held together, so a slow build does not block a look at the spare.
 */
#include "LttoolboxAnalyser.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <lttoolbox/fst_processor.h>
#include <lttoolbox/input_file.h>
#include <memory>
#include <unicode/ustdio.h>

namespace kestrum {

namespace {

// lttoolbox keeps a little global state (alphabets, ignored characters):
// one analysis at a time in the process is the safe choice.
QMutex& processorMutex()
{
    // Created on the first call, which C++ makes thread-safe, and shared by all analysers in the
    // process.
    static QMutex mutex;
    return mutex;
}

struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f != nullptr)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

std::optional<QByteArray> analyseWith(FSTProcessor& processor, QByteArray& text)
{
    QMutexLocker lock(&processorMutex());
    try {
        FilePtr in(fmemopen(text.data(), std::size_t(text.size()), "rb"));
        if (!in)
            return std::nullopt;
        InputFile input;
        input.wrap(in.release()); // InputFile closes it

        char* buffer = nullptr;
        std::size_t length = 0;
        FILE* out = open_memstream(&buffer, &length);
        if (out == nullptr)
            return std::nullopt;
        // u_fclose() leaves a FILE given to u_finit() open, so out needs its own fclose(). The
        // buffer and its length are final only after that, and the buffer then belongs to this
        // function, which copies and frees it.
        UFILE* uout = u_finit(out, nullptr, "UTF-8");
        if (uout == nullptr) {
            std::fclose(out);
            std::free(buffer);
            return std::nullopt;
        }
        processor.analysis(input, uout);
        u_fflush(uout);
        u_fclose(uout);
        std::fclose(out);
        QByteArray result(buffer, qsizetype(length));
        std::free(buffer);
        return result;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

constexpr std::chrono::milliseconds kQuietBeforeSpare{250};

} // namespace

// Deleting can wait for an analysis elsewhere in the process, so drop() and analyse() do it after
// letting go of m_spareMutex.
void LttoolboxAnalyser::ProcessorDeleter::operator()(FSTProcessor* processor) const
{
    QMutexLocker lock(&processorMutex());
    delete processor;
}

LttoolboxAnalyser::LttoolboxAnalyser(QString transducerPath, bool dictionaryCase,
                                     std::chrono::milliseconds spareLifetime)
    : m_path(std::move(transducerPath))
    , m_dictionaryCase(dictionaryCase)
    , m_idle(spareLifetime, [this] { drop(false); })
    // Built once calls have paused: building holds the processor lock,
    // which the next analysis of the same proposal needs.
    , m_builder(kQuietBeforeSpare, [this] { buildSpare(); })
{
}

LttoolboxAnalyser::~LttoolboxAnalyser() = default;

bool LttoolboxAnalyser::isAvailable() const
{
    const QFileInfo info(m_path);
    return info.isFile() && info.isReadable();
}

LttoolboxAnalyser::Bytes LttoolboxAnalyser::loadBytes() const
{
    // Held during the read, so threads that arrive together cause one read. Each caller gets its
    // own shared pointer: drop() may clear m_bytes while a build still works on its copy.
    QMutexLocker lock(&m_mutex);
    if (m_bytes || m_unreadable)
        return m_bytes;
    QFile file(m_path);
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (data.isEmpty()) {
        // Not tried again: the file is part of an installed package.
        m_unreadable = true;
        return nullptr;
    }
    m_bytes = std::make_shared<const std::vector<char>>(data.cbegin(), data.cend());
    return m_bytes;
}

bool LttoolboxAnalyser::holdsTransducer() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes != nullptr;
}

void LttoolboxAnalyser::release() const
{
    drop(true);
}

void LttoolboxAnalyser::drop(bool cancel) const
{
    Processor spare;
    {
        std::lock_guard lock(m_spareMutex);
        if (!cancel && m_spareWanted)
            return;
        spare = std::move(m_spare);
        // With the request withdrawn, a buildSpare() that has not started yet returns without
        // building.
        m_spareWanted = false;
    }
    spare.reset();
    QMutexLocker lock(&m_mutex);
    m_bytes.reset();
}

LttoolboxAnalyser::Processor LttoolboxAnalyser::newProcessor(const std::vector<char>& bytes, bool dictionaryCase)
{
    QMutexLocker lock(&processorMutex());
    try {
        Processor processor(new FSTProcessor);
        // fmemopen() takes a non-const pointer, but the stream is opened for reading only, so the
        // shared bytes stay unchanged.
        FilePtr transducer(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
        if (!transducer)
            return nullptr;
        processor->load(transducer.get());
        processor->setDictionaryCaseMode(dictionaryCase);
        processor->initAnalysis();
        if (!processor->valid())
            return nullptr;
        return processor;
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool LttoolboxAnalyser::hasSpare() const
{
    std::lock_guard lock(m_spareMutex);
    return m_spare != nullptr;
}

void LttoolboxAnalyser::prepare() const
{
    if (!loadBytes())
        return;
    {
        std::lock_guard lock(m_spareMutex);
        // Set before the builder is started, since buildSpare() does nothing without a request.
        m_spareWanted = true;
    }
    m_builder.releaseSoon();
}

void LttoolboxAnalyser::buildSpare() const
{
    // Kept, with the bytes, for the lifetime from the end of the build.
    const IdleRelease::Use use(m_idle);
    {
        std::lock_guard lock(m_spareMutex);
        if (!m_spareWanted || m_spare)
            return;
        // The request is used up before the slow part, which runs without the lock; a call that
        // comes meanwhile builds its own processor and can ask again.
        m_spareWanted = false;
    }
    const Bytes bytes = loadBytes();
    Processor built = bytes ? newProcessor(*bytes, m_dictionaryCase) : nullptr;
    // Declared after `built`, so the lock is released first and a processor that is not needed is
    // deleted outside it.
    std::lock_guard lock(m_spareMutex);
    if (!m_spare)
        m_spare = std::move(built);
}

std::optional<QByteArray> LttoolboxAnalyser::analyse(const QByteArray& input) const
{
    const Bytes bytes = loadBytes();
    if (!bytes)
        return std::nullopt;
    const IdleRelease::Use use(m_idle);
    // The processor flushes its last word only at a line end.
    QByteArray text = input;
    text.append('\n');

    Processor processor;
    {
        std::lock_guard lock(m_spareMutex);
        // Moving the spare out makes this call its only owner. A second call at the same moment
        // finds null and builds its own.
        processor = std::move(m_spare);
    }
    if (!processor)
        processor = newProcessor(*bytes, m_dictionaryCase);
    if (!processor)
        return std::nullopt;

    std::optional<QByteArray> result = analyseWith(*processor, text);
    // Freed and built after the call, not during it: all of it takes the
    // processor lock.
    processor.reset();
    {
        std::lock_guard lock(m_spareMutex);
        m_spareWanted = true;
    }
    m_builder.noteUse();
    return result;
}

} // namespace kestrum
