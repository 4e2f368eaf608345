#pragma once

#include <QImage>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace kestrum {

// The life of one region capture: idle, selecting, capturing, idle again.
// Every opening gets a fresh token; a result or cancel carrying an older
// token is dropped, so a late finish can never close a newer selection or
// hand it the wrong region. Main thread only.
class CaptureSessionTracker {
public:
    using Completion = std::function<void(std::optional<QImage>)>;
    using Token = quint64;
    enum class Phase { Idle, Selecting, Capturing };

    // Starts a session holding the completion and gives its token; gives
    // nothing (and keeps the completion nowhere) while a session is open.
    std::optional<Token> open(Completion completion);

    // Selecting → capturing for the current session; false for a stale
    // token or when a capture already started (input after an accepted
    // drag is ignored).
    bool beginCapture(Token token);

    // Ends the current session and hands out its completion. A stale token
    // gets an empty function and changes nothing.
    Completion finish(Token token);

    bool isCurrent(Token token) const { return m_phase != Phase::Idle && token == m_token; }
    bool isOpen() const { return m_phase != Phase::Idle; }
    Phase phase() const { return m_phase; }
    Token currentToken() const { return m_token; }

private:
    Phase m_phase = Phase::Idle;
    Token m_token = 0;
    Completion m_completion;
};

} // namespace kestrum
