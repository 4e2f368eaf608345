#include "FuzzSupport.h"

#include "core/language/Graphemes.h"
#include "core/language/NLPService.h"

using namespace kestrum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString title = NLPService::generateTitle(fuzz::text(data, size));
    // Titles are short whatever the text; the bound leaves room for a closing ellipsis.
    fuzz::require(Graphemes::count(title) <= NLPService::maxTitleLength + 1);
    return 0;
}
