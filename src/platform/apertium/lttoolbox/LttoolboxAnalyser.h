#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class FSTProcessor;

namespace kestrum {

// Morphological analysis with an lttoolbox transducer, in-process: what
// `lt-proc [-w] <pair>.automorf.bin` prints for a text. The transducer file is
// read once; every call uses a processor that has analysed nothing before,
// because a processor keeps buffered input between runs. Building one from
// the bytes takes tens of milliseconds, so once calls pause the next one is
// built on a thread of the analyser's own and kept until it has been idle
// for `spareLifetime`; the file's bytes go then too, and the next call reads
// them again. Safe from any thread.
class LttoolboxAnalyser {
public:
    static constexpr std::chrono::milliseconds kSpareLifetime{30000};

    // `dictionaryCase` gives lemmas in the dictionary's letter case (lt-proc -w).
    LttoolboxAnalyser(QString transducerPath, bool dictionaryCase,
                      std::chrono::milliseconds spareLifetime = kSpareLifetime);
    ~LttoolboxAnalyser();
    LttoolboxAnalyser(const LttoolboxAnalyser&) = delete;
    LttoolboxAnalyser& operator=(const LttoolboxAnalyser&) = delete;

    QString transducerPath() const { return m_path; }
    // The transducer file exists and is readable.
    bool isAvailable() const;

    // `input` is UTF-8 text free of the stream format's reserved characters
    // (see ApertiumStream::sanitise). Returns the analysed stream in UTF-8, or
    // nothing when the transducer cannot be loaded or the analysis fails.
    std::optional<QByteArray> analyse(const QByteArray& input) const;

    // Reads the transducer and starts building a processor for the next
    // call at once, for a text expected soon. Returns without waiting for
    // the processor.
    void prepare() const;
    // A processor for the next call is built and waiting.
    bool hasSpare() const;
    // Drops the waiting processor and the transducer's bytes now.
    void release() const;
    // The transducer's bytes are in memory.
    bool holdsTransducer() const;

private:
    struct ProcessorDeleter {
        void operator()(FSTProcessor* processor) const;
    };
    using Processor = std::unique_ptr<FSTProcessor, ProcessorDeleter>;

    using Bytes = std::shared_ptr<const std::vector<char>>;

    // The transducer file's bytes, read when needed; null when unreadable.
    Bytes loadBytes() const;
    static Processor newProcessor(const std::vector<char>& bytes, bool dictionaryCase);
    // `now`: build without waiting for calls to pause.
    void requestSpare(bool now = false) const;
    void keepSpare() const;

    QString m_path;
    bool m_dictionaryCase;
    std::chrono::milliseconds m_spareLifetime;
    mutable QMutex m_mutex;
    mutable bool m_unreadable = false;
    mutable Bytes m_bytes;

    mutable std::mutex m_spareMutex;
    mutable std::condition_variable m_spareWake;
    mutable Processor m_spare;
    mutable bool m_spareWanted = false;
    mutable std::chrono::steady_clock::time_point m_lastCall;
    mutable bool m_stopping = false;
    mutable std::thread m_spareThread;
};

} // namespace kestrum
