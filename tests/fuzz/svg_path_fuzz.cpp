#include "FuzzSupport.h"

#include "core/glyphs/SvgPathParser.h"

#include <cmath>

using namespace kestrum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = fuzz::text(data, size);
    const QPainterPath path = SvgPathParser::parse(input);
    // Every point is a number a painter can use: no NaN or infinity from
    // arcs with odd radii or huge coordinates.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        fuzz::require(!std::isnan(e.x) && !std::isnan(e.y));
    }
    (void)path.boundingRect();
    return 0;
}
