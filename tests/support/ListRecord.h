/*
 * Builds a library row in memory, with no store behind it, by filling a prompt item and converting
 * it.
 */
#pragma once

#include "core/librarywindow/LibraryRecord.h"
#include "core/store/PromptItem.h"

#include <QUuid>

namespace kestrum::test {

// A row with only what the library's lists look at.
inline LibraryRecord listRecord(const QString& category, const QString& source,
                                PromptCaptureType type = PromptCaptureType::text, bool archived = false,
                                const QStringList& tags = {})
{
    PromptItem p;
    // A fresh id per call keeps rows with equal fields distinct.
    p.id = QUuid::createUuid();
    p.category = category;
    p.sourceApp = source;
    p.captureTypeRaw = rawValue(type);
    p.isArchived = archived;
    return LibraryRecord::from(p, tags);
}

} // namespace kestrum::test
