/*
 * Holds both selections in memory. Setting PRIMARY leaves the change count alone; only clipboard
 * changes raise it.
 */
#include "FakeSelectionReader.h"

namespace kestrum {

void FakeSelectionReader::setPrimary(quint64 ownerWindow, SelectionContent content)
{
    m_primaryOwner = ownerWindow;
    m_primary = std::move(content);
}

void FakeSelectionReader::copy(SelectionContent content)
{
    m_clipboard = std::move(content);
    ++m_changes;
}

SelectionContent FakeSelectionReader::primarySelection(const ApplicationWindow& owner)
{
    // Zero is also the initial owner, so without the first test a window id of 0 would match
    // before any owner is set.
    if (owner.windowId == 0 || owner.windowId != m_primaryOwner)
        return {};
    return m_primary;
}

SelectionContent FakeSelectionReader::clipboard()
{
    ++m_clipboardReads;
    return m_clipboard;
}

} // namespace kestrum
