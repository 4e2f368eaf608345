#pragma once

#include "platform/SelectionReader.h"
#include "platform/x11/X11ClientIdentity.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11SelectionTransfer.h"
#include "platform/x11/X11SelectionWatcher.h"

#include <QObject>
#include <memory>

class QMimeData;

namespace kestrum {

// Reads PRIMARY and CLIPBOARD. A selection another client owns is fetched
// from that owner on every read (X11SelectionTransfer); one this process owns
// comes from Qt's clipboard. Before PRIMARY is read, the X server is asked
// who owns it. Clipboard changes are counted by the server's owner-change
// notices (X11SelectionWatcher), exact at the moment of asking.
class X11SelectionReader : public QObject, public SelectionReader {
    Q_OBJECT
public:
    explicit X11SelectionReader(QObject* parent = nullptr);
    ~X11SelectionReader() override;

    SelectionContent primarySelection(const ApplicationWindow& owner) override;
    quint64 clipboardChangeCount() const override;
    SelectionContent clipboard() override;

    // The target by which password managers mark a secret, and its value.
    static constexpr const char* passwordHintType = "x-kde-passwordManagerHint";

    static SelectionContent contentOf(const QMimeData* data);

private:
    xcb_window_t ownerOf(xcb_atom_t selection) const;
    bool primaryOwnedBy(xcb_window_t selectionOwner, const ApplicationWindow& owner) const;
    SelectionContent foreignContent(xcb_atom_t selection);

    std::optional<X11Connection> m_x11;
    std::unique_ptr<X11ClientIdentity> m_identity;
    std::unique_ptr<X11SelectionTransfer> m_transfer;
    xcb_atom_t m_clipboardAtom = XCB_ATOM_NONE;
    std::unique_ptr<X11SelectionWatcher> m_clipboardWatcher;
    // Qt's notices, only when the server cannot send its own (no XFixes).
    quint64 m_qtClipboardChanges = 0;
};

} // namespace kestrum
