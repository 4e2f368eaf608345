#pragma once

#include "platform/PersonDetector.h"

namespace kestrum {

// Reports a fixed number of people for every image.
class FakePersonDetector : public PersonDetector {
public:
    explicit FakePersonDetector(int count = 0) : m_count(count) {}
    int countPersons(const QImage& image) const override;

private:
    int m_count;
};

} // namespace kestrum
