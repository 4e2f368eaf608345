/*
 * Gets the user's selected text by the quickest route that yields some. The PRIMARY selection is
 * tried first and can finish inside the call; otherwise a copy keystroke is sent and the clipboard
 * is polled from timers. What the second route must remember sits in a Chain shared by its
 * callbacks, so the object holds no state per call and chains can overlap. Control runs from
 * captureSelectedText to copyFinished, then through scheduleCheck until text arrives or the
 * attempts run out.
 */
#include "SelectedTextCapture.h"

#include "core/workspace/WorkspaceMonitor.h"
#include "platform/SelectionReader.h"
#include "platform/SyntheticCopy.h"

#include <QPointer>
#include <QTimer>

namespace kestrum {

std::optional<QString> captureMessageKey(SelectedTextFailure failure)
{
    switch (failure) {
    case SelectedTextFailure::sourceUnavailable: return QStringLiteral("captureSourceUnavailable");
    case SelectedTextFailure::noSelection: return QStringLiteral("captureNoSelection");
    case SelectedTextFailure::notPermitted: return std::nullopt;
    }
    return std::nullopt;
}

struct SelectedTextCapture::Chain {
    SourceApplicationSnapshot source;
    quint64 previousChangeCount = 0;
    int attemptsRemaining = pollAttempts;
    Completion completion;
    Failure failure;
};

SelectedTextCapture::SelectedTextCapture(WorkspaceMonitor& workspace, SelectionReader& selections,
                                         SyntheticCopy& copy, QObject* parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_selections(selections)
    , m_copy(copy)
{
}

SelectedTextCapture::~SelectedTextCapture() = default;

void SelectedTextCapture::captureSelectedText(Completion completion, Failure failure)
{
    const std::optional<SourceApplicationSnapshot> source = m_workspace.captureSourceApplication();
    if (!source) {
        failure(SelectedTextFailure::sourceUnavailable);
        return;
    }

    // The selection the user made, when the frontmost client holds it.
    const SelectionContent primary = m_selections.primarySelection(source->window());
    if (primary.kind == SelectionContent::Kind::Text) {
        const QString text = primary.text.trimmed();
        // A blank selection does not fail the call; it falls through to the copy keystroke.
        if (!text.isEmpty()) {
            completion(text, *source);
            return;
        }
    }

    if (!m_copy.isAvailable()) {
        failure(SelectedTextFailure::notPermitted);
        return;
    }

    auto chain = std::make_shared<Chain>();
    chain->source = *source;
    // Must be read before the keystroke goes out: taken afterwards, a fast copy would already be
    // counted and look like old content.
    chain->previousChangeCount = m_selections.clipboardChangeCount();
    chain->completion = std::move(completion);
    chain->failure = std::move(failure);

    // The guarded pointer turns null when this object is destroyed, so a late result then runs
    // neither callback.
    QPointer<SelectedTextCapture> self(this);
    m_copy.sendCopy(source->window(), [self, chain](SyntheticCopyResult result) {
        if (self)
            self->copyFinished(chain, result == SyntheticCopyResult::Sent);
    });
}

void SelectedTextCapture::copyFinished(const std::shared_ptr<Chain>& chain, bool sent)
{
    if (!sent) {
        // Nothing was sent, so nothing new can arrive on the clipboard.
        chain->failure(SelectedTextFailure::noSelection);
        return;
    }
    if (checkClipboard(chain))
        return;
    scheduleCheck(chain);
}

bool SelectedTextCapture::checkClipboard(const std::shared_ptr<Chain>& chain)
{
    // The starting count is never moved forward, so after a change without usable text the later
    // checks read the clipboard again and can still accept text.
    if (m_selections.clipboardChangeCount() == chain->previousChangeCount)
        return false;
    const SelectionContent content = m_selections.clipboard();
    if (content.kind != SelectionContent::Kind::Text)
        return false;
    const QString text = content.text.trimmed();
    if (text.isEmpty())
        return false;
    chain->completion(text, chain->source);
    return true;
}

void SelectedTextCapture::scheduleCheck(const std::shared_ptr<Chain>& chain)
{
    // With this object as context, the timer's callback is dropped on destruction. Attempts count
    // down from 15: the first timed check leaves 14, the fifteenth leaves 0 and reports failure,
    // about 1.5 s after the first check. Checking before testing the count lets the last attempt
    // still succeed.
    QTimer::singleShot(pollIntervalMs, this, [this, chain] {
        const int remaining = chain->attemptsRemaining - 1;
        if (checkClipboard(chain))
            return;
        if (remaining < 1) {
            chain->failure(SelectedTextFailure::noSelection);
            return;
        }
        chain->attemptsRemaining = remaining;
        scheduleCheck(chain);
    });
}

} // namespace kestrum
