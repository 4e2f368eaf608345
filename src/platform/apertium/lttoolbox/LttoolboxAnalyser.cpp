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

} // namespace

LttoolboxAnalyser::LttoolboxAnalyser(QString transducerPath, bool dictionaryCase)
    : m_path(std::move(transducerPath))
    , m_dictionaryCase(dictionaryCase)
{
}

bool LttoolboxAnalyser::isAvailable() const
{
    const QFileInfo info(m_path);
    return info.isFile() && info.isReadable();
}

bool LttoolboxAnalyser::loadBytes() const
{
    QMutexLocker lock(&m_mutex);
    if (m_loaded)
        return !m_bytes.empty();
    m_loaded = true;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    m_bytes.assign(data.cbegin(), data.cend());
    return !m_bytes.empty();
}

std::optional<QByteArray> LttoolboxAnalyser::analyse(const QByteArray& input) const
{
    if (!loadBytes())
        return std::nullopt;
    // The processor flushes its last word only at a line end.
    QByteArray text = input;
    text.append('\n');

    QMutexLocker lock(&processorMutex());
    try {
        FSTProcessor processor;
        {
            FilePtr transducer(fmemopen(const_cast<char*>(m_bytes.data()), m_bytes.size(), "rb"));
            if (!transducer)
                return std::nullopt;
            processor.load(transducer.get());
        }
        processor.setDictionaryCaseMode(m_dictionaryCase);
        processor.initAnalysis();
        if (!processor.valid())
            return std::nullopt;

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

} // namespace kestrum
