#pragma once

#include "platform/IdleRelease.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class FSTProcessor;

namespace kestrum {

// Morphological analysis with an lttoolbox transducer, in-process: what
// `lt-proc [-w] <pair>.automorf.bin` prints for a text. The transducer file is
// read once; every call uses a processor that has analysed nothing before,
// because a processor keeps buffered input between runs. Building one from
// the bytes takes tens of milliseconds, so once calls pause the next one is
// built in the background and kept until it has been idle for
// `spareLifetime`; the file's bytes go then too, and the next call reads them
// again. Safe from any thread.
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
    // Builds the processor for the next call unless one waits already.
    void buildSpare() const;
    // Drops the waiting processor and the bytes. Unless `cancel`, a
    // processor asked for and not yet built keeps both.
    void drop(bool cancel) const;

    QString m_path;
    bool m_dictionaryCase;
    mutable QMutex m_mutex;
    mutable bool m_unreadable = false;
    mutable Bytes m_bytes;

    mutable std::mutex m_spareMutex;
    mutable Processor m_spare;
    // A call or prepare() asked for a spare; release() takes it back.
    mutable bool m_spareWanted = false;
    // Last: stopped before what they touch goes, the builder first, since a
    // build holds a use of m_idle.
    mutable IdleRelease m_idle;
    mutable IdleRelease m_builder;
};

} // namespace kestrum
