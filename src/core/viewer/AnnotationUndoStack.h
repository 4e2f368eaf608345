#pragma once

#include "ImageAnnotation.h"

#include <QList>

namespace kestrum {

// Snapshots of the whole annotation list, newest last, at most 50; no redo.
class AnnotationUndoStack {
public:
    static constexpr qsizetype capacity = 50;

    void push(const QList<ImageAnnotation>& snapshot);
    // The newest snapshot, removed from the stack; nothing when empty.
    std::optional<QList<ImageAnnotation>> pop();
    bool isEmpty() const { return m_snapshots.isEmpty(); }
    qsizetype size() const { return m_snapshots.size(); }
    const QList<QList<ImageAnnotation>>& snapshots() const { return m_snapshots; }

private:
    QList<QList<ImageAnnotation>> m_snapshots;
};

} // namespace kestrum
