#pragma once

#include <QtGlobal>

struct _XCBKeySymbols;

namespace kestrum {

// The first key that types `keysym` in the current keyboard map, or 0 when
// no key does.
quint8 keycodeOfKeysym(_XCBKeySymbols* symbols, quint32 keysym);

} // namespace kestrum
