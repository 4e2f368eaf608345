#pragma once

#include "platform/SyntheticCopy.h"

#include <QList>

namespace kestrum {

// Answers each copy request with a fixed result and runs an optional action
// in its place (a test's stand-in for the application copying).
class FakeSyntheticCopy : public SyntheticCopy {
public:
    void setAvailable(bool available) { m_available = available; }
    void setResult(SyntheticCopyResult result) { m_result = result; }
    void setOnSend(std::function<void()> action) { m_onSend = std::move(action); }

    bool isAvailable() const override { return m_available; }
    void sendCopy(const ApplicationWindow& target, Completion done) override;

    QList<ApplicationWindow> targets() const { return m_targets; }

private:
    bool m_available = true;
    SyntheticCopyResult m_result = SyntheticCopyResult::Sent;
    std::function<void()> m_onSend;
    QList<ApplicationWindow> m_targets;
};

} // namespace kestrum
