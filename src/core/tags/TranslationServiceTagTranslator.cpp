/*
 * Turns the translation service's asynchronous answer into a blocking call for worker threads,
 * polling the future until it finishes, the time runs out or the application closes.
 */
#include "TranslationServiceTagTranslator.h"

#include "core/language/TranslationService.h"

#include <QCoreApplication>
#include <QThread>

namespace kestrum {

// The service is kept by reference and must outlive this object.
TranslationServiceTagTranslator::TranslationServiceTagTranslator(TranslationService& service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{
}

std::optional<QString> TranslationServiceTagTranslator::translate(const QString& text, const QString& source,
                                                                  const QString& target) const
{
    QCoreApplication* app = QCoreApplication::instance();
    // The answer may need the main thread's event loop: never wait on it there.
    if (app == nullptr || QThread::currentThread() == app->thread())
        return std::nullopt;
    QFuture<std::optional<QString>> answer = m_service.translate(text, source, target);
    const QDeadlineTimer deadline(m_timeoutMs);
    while (!answer.isFinished()) {
        if (deadline.hasExpired() || QCoreApplication::closingDown())
            return std::nullopt;
        // Short sleeps instead of one long wait let the loop notice the deadline or closing within
        // about 20 ms.
        QThread::msleep(20);
    }
    // A finished future may be cancelled or empty, and result() needs a value to return.
    if (answer.isCanceled() || answer.resultCount() == 0)
        return std::nullopt;
    return answer.result();
}

} // namespace kestrum
