#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <optional>
#include <vector>

namespace kestrum {

// Morphological analysis with an lttoolbox transducer, in-process: what
// `lt-proc [-w] <pair>.automorf.bin` prints for a text. The transducer file is
// read once; every call builds a fresh processor from those bytes, because a
// processor keeps buffered input between runs. Safe from any thread.
class LttoolboxAnalyser {
public:
    // `dictionaryCase` gives lemmas in the dictionary's letter case (lt-proc -w).
    LttoolboxAnalyser(QString transducerPath, bool dictionaryCase);

    QString transducerPath() const { return m_path; }
    // The transducer file exists and is readable.
    bool isAvailable() const;

    // `input` is UTF-8 text free of the stream format's reserved characters
    // (see ApertiumStream::sanitise). Returns the analysed stream in UTF-8, or
    // nothing when the transducer cannot be loaded or the analysis fails.
    std::optional<QByteArray> analyse(const QByteArray& input) const;

private:
    bool loadBytes() const;

    QString m_path;
    bool m_dictionaryCase;
    mutable QMutex m_mutex;
    mutable bool m_loaded = false;
    mutable std::vector<char> m_bytes;
};

} // namespace kestrum
