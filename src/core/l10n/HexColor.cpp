/*
 * Turns a colour text into an opaque colour by normalising it and reading its six digits into one
 * packed number.
 */
#include "HexColor.h"

#include "TagPalette.h"

namespace kestrum {
namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<QColor> colorFromHex(const QString& hex)
{
    const QString s = TagPalette::normalized(hex);
    if (s.size() != 6)
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : s) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        // Each digit shifts the earlier ones up four bits, so "FF8000" becomes 0xFF8000, then red
        // 255, green 128, blue 0.
        value = (value << 4) | quint32(d);
    }
    // 8-bit channels over 255, opaque, in sRGB (QColor's own space).
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

} // namespace kestrum
