#pragma once

#include "ShapeHandle.h"

#include <QPointF>
#include <QUuid>

namespace kestrum {

// What the current drag over the picture does.
struct ShapeDragMode {
    enum class Kind { none, draw, move, resize };

    static ShapeDragMode none() { return {}; }
    static ShapeDragMode draw() { return {Kind::draw, {}, ShapeHandle::topLeft}; }
    static ShapeDragMode move(const QUuid& id) { return {Kind::move, id, ShapeHandle::topLeft}; }
    static ShapeDragMode resize(const QUuid& id, ShapeHandle handle) { return {Kind::resize, id, handle}; }

    Kind kind = Kind::none;
    QUuid id;
    ShapeHandle handle = ShapeHandle::topLeft;

    // Equal when the case and its payloads are equal (payloads a case does
    // not carry are ignored).
    bool operator==(const ShapeDragMode& other) const
    {
        if (kind != other.kind)
            return false;
        switch (kind) {
        case Kind::none:
        case Kind::draw: return true;
        case Kind::move: return id == other.id;
        case Kind::resize: return id == other.id && handle == other.handle;
        }
        return false;
    }
};

// Taken when a move or resize begins.
struct ShapeDragState {
    QPointF gestureStartUnit;
    QPointF annStartUnit;
    QPointF annEndUnit;
    // One drag pushes at most one undo snapshot.
    bool didSaveUndo = false;
};

} // namespace kestrum
