#pragma once

#include "core/workspace/SourceApplicationSnapshot.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kestrum {

class SelectionReader;
class SyntheticCopy;
class WorkspaceMonitor;

enum class SelectedTextFailure {
    // No frontmost application, an empty name, or this application in front.
    sourceUnavailable,
    // Key presses cannot be synthesised on this display (no X11 or no XTEST),
    // and the selection could not be read directly.
    notPermitted,
    // Nothing selected, nothing copied in time, or the copy was not safe to send.
    noSelection,
};

// The toast key of a failure; none for notPermitted, which needs the
// permission explanation instead of a toast.
std::optional<QString> captureMessageKey(SelectedTextFailure failure);

// Obtains the selected text of the frontmost application, with the snapshot
// of that application: the PRIMARY selection when the frontmost client owns
// it, else a synthetic copy keystroke and a watch on the clipboard (one check
// at once, then one every 0.1 s, 15 times). Clipboard content that did not
// change, holds no plain text, is blank, or is a password manager's secret is
// never taken. The clipboard is not restored afterwards. Every call is an
// independent chain; a second call during a chain starts a second one.
// Main thread only.
class SelectedTextCapture : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const QString& text, const SourceApplicationSnapshot& source)>;
    using Failure = std::function<void(SelectedTextFailure failure)>;

    SelectedTextCapture(WorkspaceMonitor& workspace, SelectionReader& selections, SyntheticCopy& copy,
                        QObject* parent = nullptr);
    ~SelectedTextCapture() override;

    // Exactly one of `completion` (with the trimmed text) and `failure` runs,
    // on the main thread; neither runs after this object is destroyed.
    void captureSelectedText(Completion completion, Failure failure);

    static constexpr int pollIntervalMs = 100;
    static constexpr int pollAttempts = 15;

private:
    struct Chain;
    void copyFinished(const std::shared_ptr<Chain>& chain, bool sent);
    bool checkClipboard(const std::shared_ptr<Chain>& chain);
    void scheduleCheck(const std::shared_ptr<Chain>& chain);

    WorkspaceMonitor& m_workspace;
    SelectionReader& m_selections;
    SyntheticCopy& m_copy;
};

} // namespace kestrum
