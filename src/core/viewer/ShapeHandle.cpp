/*
 * Lists the resize handles and converts them to and from strings. Parsing goes through the list
 * and rawValue, so both directions share one set of names.
 */
#include "ShapeHandle.h"

namespace kestrum {

const QList<ShapeHandle>& allShapeHandles()
{
    // A handle missing here would still have a name, but shapeHandleFromRaw would not find it.
    static const QList<ShapeHandle> handles{ShapeHandle::topLeft,    ShapeHandle::topRight, ShapeHandle::bottomLeft,
                                            ShapeHandle::bottomRight, ShapeHandle::start,    ShapeHandle::end};
    return handles;
}

QString rawValue(ShapeHandle handle)
{
    switch (handle) {
    case ShapeHandle::topLeft: return QStringLiteral("topLeft");
    case ShapeHandle::topRight: return QStringLiteral("topRight");
    case ShapeHandle::bottomLeft: return QStringLiteral("bottomLeft");
    case ShapeHandle::bottomRight: return QStringLiteral("bottomRight");
    case ShapeHandle::start: return QStringLiteral("start");
    case ShapeHandle::end: return QStringLiteral("end");
    }
    return {};
}

std::optional<ShapeHandle> shapeHandleFromRaw(const QString& raw)
{
    // An empty or differently cased string equals none of the names and ends in nullopt.
    for (ShapeHandle handle : allShapeHandles())
        if (rawValue(handle) == raw)
            return handle;
    return std::nullopt;
}

} // namespace kestrum
