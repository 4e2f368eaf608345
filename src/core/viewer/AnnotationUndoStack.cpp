/*
 * Keeps the undo history as whole lists; the 51st push drops the oldest, so the latest 50 remain.
 */
#include "AnnotationUndoStack.h"

namespace kestrum {

void AnnotationUndoStack::push(const QList<ImageAnnotation>& snapshot)
{
    m_snapshots.append(snapshot);
    if (m_snapshots.size() > capacity)
        m_snapshots.removeFirst();
}

std::optional<QList<ImageAnnotation>> AnnotationUndoStack::pop()
{
    if (m_snapshots.isEmpty())
        return std::nullopt;
    return m_snapshots.takeLast();
}

} // namespace kestrum
