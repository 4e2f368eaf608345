#pragma once

#include <QString>
#include <QStringList>
#include <stop_token>

namespace kestrum {

// What a translator can do for one language pair.
enum class TranslationAvailability {
    Installed,   // translations can be made now
    Supported,   // the pair is known, but what it needs is not installed
    Unsupported, // this translator never translates the pair
};

struct TranslatorReply {
    enum class Status { Ok, Failed, Cancelled };
    Status status = Status::Failed;
    // With Ok: the translations in the order of the input texts; a reply that
    // holds fewer than were asked leaves the last texts without one.
    QStringList texts;
};

// Translates short texts between two languages given by code ("en", "es").
// Implementations must be safe to call from any thread.
class Translator {
public:
    virtual ~Translator();

    virtual TranslationAvailability availability(const QString& source, const QString& target) const = 0;
    // Translates every text from `source` to `target` in one go. Blocking: call
    // it off the main thread. Gives Cancelled when `stop` was requested before
    // the work was done.
    virtual TranslatorReply translate(const QStringList& texts, const QString& source,
                                      const QString& target, std::stop_token stop) const = 0;
};

} // namespace kestrum
