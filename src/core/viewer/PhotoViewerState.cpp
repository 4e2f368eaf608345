/*
 * Finds annotations by id with a linear scan, which both find overloads share.
 */
#include "PhotoViewerState.h"

namespace kestrum {

qsizetype PhotoViewerState::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < annotations.size(); ++i)
        if (annotations.at(i).id == id)
            return i;
    return -1;
}

ImageAnnotation* PhotoViewerState::find(const QUuid& id)
{
    const qsizetype i = indexOf(id);
    // Points into the list: appending or removing annotations can invalidate it, so look it up
    // again afterwards.
    return i < 0 ? nullptr : &annotations[i];
}

const ImageAnnotation* PhotoViewerState::find(const QUuid& id) const
{
    const qsizetype i = indexOf(id);
    return i < 0 ? nullptr : &annotations.at(i);
}

} // namespace kestrum
