/*
 * Returns the count given at construction, whatever the image shows.
 */
#include "FakePersonDetector.h"

namespace kestrum {

int FakePersonDetector::countPersons(const QImage&) const
{
    return m_count;
}

} // namespace kestrum
