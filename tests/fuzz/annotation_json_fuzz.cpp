#include "FuzzSupport.h"

#include "core/capture/ScreenshotAnnotation.h"

using namespace kestrum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<ScreenshotAnnotation> decoded = ScreenshotAnnotation::fromJson(bytes);
    if (decoded) {
        // What was accepted is written back in a form that reads again the same way.
        const QByteArray again = decoded->toJson();
        const std::optional<ScreenshotAnnotation> reread = ScreenshotAnnotation::fromJson(again);
        fuzz::require(reread.has_value());
        fuzz::require(reread->toJson() == again);
    }
    return 0;
}
