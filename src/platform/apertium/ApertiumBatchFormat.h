#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrum {

// How several short texts share one apertium call. Each text goes on its own
// line and ends with ". ", so the sentence ends there and no transfer rule
// moves words across texts; the answer is split at the line ends again and
// every piece must still end with that full stop. A split that does not come
// out like that is refused and the caller translates the texts one by one.
class ApertiumBatchFormat {
public:
    // A text can share a call when it is one line without control characters.
    static bool canShareCall(const QString& text);
    // The input of one call for `texts` (each of which canShareCall).
    static QByteArray frame(const QStringList& texts);
    // The translations of `count` framed texts, or nothing when the output
    // does not split into exactly `count` well-formed pieces.
    static std::optional<QStringList> split(const QByteArray& output, qsizetype count);
    // The translation of a text that had a call to itself.
    static QString single(const QByteArray& output);
};

} // namespace kestrum
