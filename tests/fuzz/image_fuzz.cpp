/*
 * Hands arbitrary bytes to the image check and requires that a decoded verdict comes with a
 * recognised raster format and that the image stays within the pixel limit.
 */
#include "FuzzSupport.h"

#include "core/shell/ServiceRequest.h"

using namespace kestrum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ServiceRequest::DecodedImage decoded = ServiceRequest::checkImage(bytes);
    // Only raster formats decode, and never beyond the pixel bound.
    fuzz::require(decoded.verdict != ServiceRequest::ImageVerdict::decoded
                  || !ServiceRequest::rasterFormat(bytes).isEmpty());
    // Widening the width first keeps the product from overflowing: 65536 x 65536 does not fit a
    // 32-bit int.
    fuzz::require(decoded.image.isNull()
                  || qint64(decoded.image.width()) * decoded.image.height() <= ServiceRequest::maxImagePixels);
    return 0;
}
