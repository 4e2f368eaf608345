#pragma once

#include "KeptPositions.h"
#include "LibraryRecord.h"
#include "core/store/PromptCaptureType.h"

#include <QList>
#include <QUuid>

namespace kestrum {

// The capture type and id of each row by position: a long list is split
// into its sections and its ids gathered over these small arrays instead of
// over the rows. Made with the rows of a whole read (off the main thread
// when they are read there); a change in place only moves the later keys up
// past the removed rows and takes those of the rows it names, since reading
// every row again costs tens of ms at a large library.
class LibraryRowKeys {
public:
    LibraryRowKeys() = default;
    explicit LibraryRowKeys(const QList<LibraryRecord>& records)
    {
        m_types.resize(records.size());
        m_ids.resize(records.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            m_types[i] = records[i].captureType;
            m_ids[i] = records[i].id;
        }
    }

    // A few rows changed in place: `removed` are positions before the change
    // (ascending) of rows that are gone; `changed` positions after it of rows
    // replaced or added.
    void rowsChanged(const QList<LibraryRecord>& records, const QList<qsizetype>& removed,
                     const QList<qsizetype>& changed)
    {
        if (!removed.isEmpty()) {
            PromptCaptureType* types = m_types.data();
            QUuid* ids = m_ids.data();
            const qsizetype kept =
                forEachKeptPosition(m_ids.size(), removed, [types, ids](qsizetype old, qsizetype now) {
                    types[now] = types[old];
                    ids[now] = ids[old];
                });
            m_types.resize(kept);
            m_ids.resize(kept);
        }
        m_types.resize(records.size());
        m_ids.resize(records.size());
        for (qsizetype p : changed) {
            m_types[p] = records[p].captureType;
            m_ids[p] = records[p].id;
        }
    }

    const QList<PromptCaptureType>& types() const { return m_types; }
    const QList<QUuid>& ids() const { return m_ids; }

private:
    QList<PromptCaptureType> m_types;
    QList<QUuid> m_ids;
};

} // namespace kestrum
