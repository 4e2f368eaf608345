#include "LinkGlyphs.h"

namespace kestrum::LinkGlyphs {

const QString& message()
{
    static const QString data = QStringLiteral(
        "M12 0.5A11.5 11.5 0 1 1 12 23.5A11.5 11.5 0 1 1 12 0.5Z"
        "M5.2 11.6L17.9 6.6L15.9 17.6L12.3 14.9L10.4 16.8L10.6 13.6L16.2 8.6L9 12.9Z");
    return data;
}

const QString& cross()
{
    // Both strokes run the same way round, so the non-zero rule fills where
    // they cross.
    static const QString data = QStringLiteral(
        "M1 1L4.5 1L23 23L19.5 23Z"
        "M19.5 1L23 1L4.5 23L1 23Z");
    return data;
}

const QString& globe()
{
    // Rings are an outer outline one way and an inner one the other way, so
    // the non-zero rule leaves them hollow.
    static const QString data = QStringLiteral(
        "M12 1A11 11 0 1 1 12 23A11 11 0 1 1 12 1Z"
        "M12 2.5A9.5 9.5 0 1 0 12 21.5A9.5 9.5 0 1 0 12 2.5Z"
        "M12 1A4.5 11 0 1 1 12 23A4.5 11 0 1 1 12 1Z"
        "M12 2.5A3 9.5 0 1 0 12 21.5A3 9.5 0 1 0 12 2.5Z"
        "M11.25 1.5H12.75V22.5H11.25Z"
        "M1.5 11.25H22.5V12.75H1.5Z"
        "M3 6.25H21V7.75H3Z"
        "M3 16.25H21V17.75H3Z");
    return data;
}

} // namespace kestrum::LinkGlyphs
