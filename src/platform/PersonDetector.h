#pragma once

#include <QImage>

namespace kestrum {

// Counts the people visible in an image. Safe to call from any thread.
class PersonDetector {
public:
    virtual ~PersonDetector();
    // 0 when there are none or the detector cannot work.
    virtual int countPersons(const QImage& image) const = 0;
};

} // namespace kestrum
