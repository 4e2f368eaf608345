/*
 * Translates a draft line by line on a background pool and reports back through signals. request
 * checks the text and its language, splits off the Markdown marks, sends the remaining texts to
 * the translator and joins the answer with the marks again. m_generation ties each answer to its
 * request: cancel raises it, and an answer carrying an older number is ignored. The stop source
 * only lets the translator end early; dropping the answer does not depend on it.
 */
#include "PromptTranslation.h"

#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/language/Graphemes.h"
#include "platform/LanguageRecognizer.h"
#include "platform/Translator.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

PromptTranslation::PromptTranslation(const Translator& translator, const LanguageRecognizer& recognizer,
                                     QObject* parent)
    : QObject(parent), m_translator(translator), m_recognizer(recognizer)
{
}

PromptTranslation::~PromptTranslation()
{
    cancel();
}

void PromptTranslation::setBusy(bool busy)
{
    // Signals only real changes. A request that replaces a running one therefore emits false, from
    // cancel, and then true.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void PromptTranslation::cancel()
{
    ++m_generation;
    if (m_stop)
        m_stop->request_stop();
    m_stop.reset();
    setBusy(false);
}

PromptTranslation::Lines PromptTranslation::splitLines(const QString& text)
{
    // Each part is optional, so the pattern matches any line, if only with an empty prefix. "  ##
    // Title" splits into "  ## " and "Title"; "#### x" has too many signs for a heading mark and
    // stays whole as text.
    static const QRegularExpression marks(QStringLiteral(R"(^[ \t]*(?:#{1,3}[ \t]+|[-*][ \t]+|>[ \t]?)?)"));
    Lines lines;
    const QStringList all = text.split(u'\n');
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString& line = all[i];
        const qsizetype prefixLength = marks.match(line).capturedLength();
        lines.prefixes.append(line.left(prefixLength));
        lines.texts.append(line.mid(prefixLength));
        // Holds line indexes, not texts: "# A", an empty line and "- b" give 0 and 2, and
        // joinLines uses them to put each translation back.
        if (!lines.texts.last().trimmed().isEmpty())
            lines.toTranslate.append(int(i));
    }
    return lines;
}

std::optional<QString> PromptTranslation::joinLines(const Lines& lines, const QStringList& translations)
{
    // Too few answers could not be matched to their lines, so the whole result is refused; surplus
    // ones are ignored.
    if (translations.size() < lines.toTranslate.size())
        return std::nullopt;
    QStringList texts = lines.texts;
    for (qsizetype k = 0; k < lines.toTranslate.size(); ++k)
        texts[lines.toTranslate[k]] = translations[k].trimmed();
    QStringList out;
    for (qsizetype i = 0; i < texts.size(); ++i)
        out.append(lines.prefixes[i] + texts[i]);
    const QString result = out.join(u'\n').trimmed();
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

PromptTranslation::Start PromptTranslation::request(const QString& draft, AppLanguage target)
{
    const QString text = draft.trimmed();
    if (text.isEmpty())
        return Start::emptyText;
    const std::optional<QString> source = m_recognizer.dominantLanguage(Graphemes::left(text, detectionSample));
    const QString targetCode = rawValue(target);
    if (source && *source == targetCode)
        return Start::sameLanguage;

    // Comes after the two refusals above, so an empty draft or one already in the target language
    // leaves a running request alone. The generation is read after cancel has raised it, or this
    // request's own answer would be dropped.
    cancel();
    const quint64 generation = m_generation;
    setBusy(true);
    // Without a named source language, or for a pair the translator cannot do
    // here, there is nothing to ask: the request fails as a translation would.
    const TranslationAvailability availability =
        source ? m_translator.availability(*source, targetCode) : TranslationAvailability::Unsupported;
    if (!source || availability != TranslationAvailability::Installed) {
        const Failure why = source && availability == TranslationAvailability::Unsupported ? Failure::unsupportedPair
                                                                                           : Failure::failed;
        // Queued so that the caller has Start::started in hand before failed arrives; a cancel in
        // between still suppresses it.
        QMetaObject::invokeMethod(
            this,
            [this, generation, why] {
                if (generation != m_generation)
                    return;
                setBusy(false);
                emit failed(why);
            },
            Qt::QueuedConnection);
        return Start::started;
    }

    m_stop = std::make_shared<std::stop_source>();
    const Lines lines = splitLines(text);
    QStringList texts;
    for (int i : lines.toTranslate)
        texts.append(lines.texts[i]);
    // The work holds the translator, not this object, and the destructor does not wait for it: the
    // translator must outlive a running call.
    const Translator* translator = &m_translator;
    const std::stop_token stop = m_stop->get_token();
    const QString from = *source;
    // Answered after request() returned, also when the work is done at once.
    const QFuture<TranslatorReply> work =
        QtConcurrent::run(backgroundPool(), [translator, texts, from, targetCode, stop] {
            return translator->translate(texts, from, targetCode, stop);
        });
    thenLater(work, this, [this, generation, lines, target](const TranslatorReply& reply) {
        // An outdated answer must not touch the busy state or m_stop, which may belong to a newer
        // request by now.
        if (generation != m_generation)
            return;
        setBusy(false);
        m_stop.reset();
        const std::optional<QString> joined =
            reply.status == TranslatorReply::Status::Ok ? joinLines(lines, reply.texts) : std::nullopt;
        if (joined)
            emit translated(*joined, target);
        else
            emit failed(Failure::failed);
    });
    return Start::started;
}

} // namespace kestrum
