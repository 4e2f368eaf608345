/*
 * Runs arbitrary text through the screenshot analysis, whose result is dropped so only a crash
 * counts, then bounds the excerpt's length in graphemes, not UTF-16 units.
 */
#include "FuzzSupport.h"

#include "core/capture/ScreenshotContentAnalyzer.h"
#include "core/language/Graphemes.h"

using namespace kestrum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::text(data, size);
    const ScreenshotContentAnalysis analysis = ScreenshotContentAnalyzer::analyze(text);
    (void)analysis;
    const QString excerpt = ScreenshotContentAnalyzer::cleanExcerpt(text, 120);
    // At most the limit, then an ellipsis.
    fuzz::require(Graphemes::count(excerpt) <= 121);
    return 0;
}
