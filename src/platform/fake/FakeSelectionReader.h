#pragma once

#include "platform/SelectionReader.h"

#include <QList>

namespace kestrum {

// PRIMARY and CLIPBOARD as the test sets them. PRIMARY is given only to the
// window set as its owner; every clipboard read is counted.
class FakeSelectionReader : public SelectionReader {
public:
    void setPrimary(quint64 ownerWindow, SelectionContent content);
    // Replaces the clipboard and counts as a change.
    void copy(SelectionContent content);
    // Counts a change without new content (an owner that took it again).
    void touchClipboard() { ++m_changes; }

    SelectionContent primarySelection(const ApplicationWindow& owner) override;
    quint64 clipboardChangeCount() const override
    {
        ++m_changeCountReads;
        return m_changes;
    }
    SelectionContent clipboard() override;

    int clipboardReads() const { return m_clipboardReads; }
    int changeCountReads() const { return m_changeCountReads; }

private:
    quint64 m_primaryOwner = 0;
    SelectionContent m_primary;
    SelectionContent m_clipboard;
    quint64 m_changes = 0;
    int m_clipboardReads = 0;
    mutable int m_changeCountReads = 0;
};

} // namespace kestrum
