#pragma once

#include "platform/FrontmostApplicationProvider.h"

namespace kestrum {

// Answers whatever application the test put in front (none by default).
class FakeFrontmostApplicationProvider : public FrontmostApplicationProvider {
public:
    void setFrontmost(std::optional<FrontmostApplication> application) { m_front = std::move(application); }
    std::optional<FrontmostApplication> frontmostApplication() override { return m_front; }

private:
    std::optional<FrontmostApplication> m_front;
};

} // namespace kestrum
