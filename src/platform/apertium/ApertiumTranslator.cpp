/*
 * Runs texts through the external apertium program, once for each mode on the route between two
 * languages. translate() asks route() for one or two modes and passes the whole output list of one
 * step to the next through runMode(), which groups texts that may share a call and falls back to
 * one call per text. Answers are stored by input position, so the reply keeps the caller's order.
 * A failure or a stop request in either step ends the translation without partial texts.
 */
#include "ApertiumTranslator.h"

#include "ApertiumBatchFormat.h"
#include "platform/process/BoundedProcess.h"

#include <QDir>
#include <QFileInfo>

namespace kestrum {

namespace {

// The pairs one apertium mode translates directly.
struct DirectPair {
    const char* source;
    const char* target;
    const char* mode;
};

constexpr DirectPair directPairs[] = {
    {"en", "es", "eng-spa"}, {"es", "en", "spa-eng"},
    {"fr", "es", "fr-es"},   {"es", "fr", "es-fr"},
    {"es", "it", "spa-ita"}, {"it", "es", "ita-spa"},
};

std::optional<QString> directMode(const QString& source, const QString& target)
{
    for (const DirectPair& pair : directPairs) {
        if (source == QLatin1String(pair.source) && target == QLatin1String(pair.target))
            return QString::fromLatin1(pair.mode);
    }
    return std::nullopt;
}

// Several texts share one call up to these sizes; the rest go in later calls.
constexpr qsizetype maxTextsPerCall = 64;
constexpr qsizetype maxBytesPerCall = 16 * 1024;

// The output cap grows with the input: 1000 bytes allow 65536 + 16000 = 81536 bytes. The fixed
// part keeps a very short text from getting a cap near zero.
ProcessLimits limitsFor(const QByteArray& input)
{
    ProcessLimits limits;
    limits.timeoutMs = 20000;
    limits.maxOutputBytes = 64 * 1024 + 16 * input.size();
    return limits;
}

} // namespace

QStringList ApertiumTranslator::route(const QString& source, const QString& target)
{
    // Equal languages give an empty route, which both callers treat as an unsupported pair; texts
    // are not passed through unchanged.
    if (source == target)
        return {};
    if (const auto mode = directMode(source, target))
        return {*mode};
    // en to fr has no mode of its own and becomes eng-spa, then es-fr. When es is already one end,
    // one half would be es to es, which the table lacks, so no such route comes out.
    const QString pivot = QStringLiteral("es");
    const auto first = directMode(source, pivot);
    const auto second = directMode(pivot, target);
    if (first && second)
        return {*first, *second};
    return {};
}

TranslationAvailability ApertiumTranslator::availability(const QString& source, const QString& target) const
{
    const QStringList modes = route(source, target);
    if (modes.isEmpty())
        return TranslationAvailability::Unsupported;
    // From here the pair has a route; a missing program or a missing mode file lowers the answer
    // to Supported. A route through Spanish needs both of its files.
    if (!QFileInfo(QString::fromLatin1(programPath)).isExecutable())
        return TranslationAvailability::Supported;
    const QDir folder(QString::fromLatin1(modesFolder));
    for (const QString& mode : modes) {
        if (!QFileInfo::exists(folder.filePath(mode + QStringLiteral(".mode"))))
            return TranslationAvailability::Supported;
    }
    return TranslationAvailability::Installed;
}

TranslatorReply ApertiumTranslator::translate(const QStringList& texts, const QString& source,
                                              const QString& target, std::stop_token stop) const
{
    TranslatorReply reply;
    const QStringList modes = route(source, target);
    if (modes.isEmpty())
        return reply;

    QStringList current = texts;
    for (const QString& mode : modes) {
        // runMode() returns nothing for a stop and for a failure alike, and this flag tells them
        // apart. After a failure the reply keeps its initial status.
        bool cancelled = false;
        auto next = runMode(mode, current, stop, cancelled);
        if (cancelled) {
            reply.status = TranslatorReply::Status::Cancelled;
            return reply;
        }
        if (!next)
            return reply;
        current = std::move(*next);
    }
    reply.status = TranslatorReply::Status::Ok;
    reply.texts = std::move(current);
    return reply;
}

std::optional<QStringList> ApertiumTranslator::runMode(const QString& mode, const QStringList& texts,
                                                       std::stop_token stop, bool& cancelled) const
{
    // Sized up front so answers can be written by index: a text that needs its own call is
    // finished while earlier ones still wait in the group.
    QStringList result(texts.size());
    QList<qsizetype> group;
    qsizetype groupBytes = 0;

    auto flushGroup = [&]() -> bool {
        if (group.isEmpty())
            return true;
        if (stop.stop_requested()) {
            cancelled = true;
            return false;
        }
        QStringList groupTexts;
        for (qsizetype i : group)
            groupTexts << texts[i];
        std::optional<QStringList> translated;
        if (groupTexts.size() > 1)
            translated = runShared(mode, groupTexts);
        // A shared process that failed ends up here too, so a bad batch costs extra calls but does
        // not by itself fail the mode.
        if (!translated) {
            // Alone, or the shared answer did not split cleanly: one call each.
            translated = QStringList();
            for (const QString& text : groupTexts) {
                // Checked before each process, because the token is not handed to one that is
                // already running.
                if (stop.stop_requested()) {
                    cancelled = true;
                    return false;
                }
                const auto one = runSingle(mode, text);
                if (!one)
                    return false;
                *translated << *one;
            }
        }
        for (qsizetype k = 0; k < group.size(); ++k)
            result[group[k]] = translated->at(k);
        group.clear();
        groupBytes = 0;
        return true;
    };

    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (!ApertiumBatchFormat::canShareCall(texts[i])) {
            if (stop.stop_requested()) {
                cancelled = true;
                return std::nullopt;
            }
            const auto one = runSingle(mode, texts[i]);
            if (!one)
                return std::nullopt;
            result[i] = *one;
            continue;
        }
        // A UTF-16 unit takes at most three bytes in UTF-8, so the text is never underestimated. A
        // text of 100 units counts as 303: 54 of them make 16362, and the 55th would pass 16384,
        // so it starts a new group. A text above the limit on its own still enters an empty group
        // and is then sent alone.
        const qsizetype bytes = texts[i].size() * 3 + 3;
        if (group.size() == maxTextsPerCall || (!group.isEmpty() && groupBytes + bytes > maxBytesPerCall)) {
            if (!flushGroup())
                return std::nullopt;
        }
        group << i;
        groupBytes += bytes;
    }
    // The loop flushes only when a further text does not fit, so the last group is still waiting
    // here.
    if (!flushGroup())
        return std::nullopt;
    return result;
}

std::optional<QStringList> ApertiumTranslator::runShared(const QString& mode, const QStringList& texts) const
{
    const QByteArray input = ApertiumBatchFormat::frame(texts);
    const ProcessResult run = runBoundedProcess(QString::fromLatin1(programPath), {QStringLiteral("-u"), mode},
                                                input, limitsFor(input));
    if (!run.ok())
        return std::nullopt;
    return ApertiumBatchFormat::split(run.standardOutput, texts.size());
}

std::optional<QString> ApertiumTranslator::runSingle(const QString& mode, const QString& text) const
{
    // Sent without framing, so single() reads the answer instead of split().
    const QByteArray input = text.toUtf8();
    const ProcessResult run = runBoundedProcess(QString::fromLatin1(programPath), {QStringLiteral("-u"), mode},
                                                input, limitsFor(input));
    if (!run.ok())
        return std::nullopt;
    return ApertiumBatchFormat::single(run.standardOutput);
}

} // namespace kestrum
