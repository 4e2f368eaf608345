#include "X11SelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdlib>

namespace kestrum {

X11SelectionReader::X11SelectionReader(QObject* parent)
    : QObject(parent)
    , m_x11(X11Connection::fromApplication())
{
    if (m_x11)
        m_identity = std::make_unique<X11ClientIdentity>(m_x11->connection);
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                ++m_clipboardChanges;
        });
    }
}

X11SelectionReader::~X11SelectionReader() = default;

SelectionContent X11SelectionReader::contentOf(const QMimeData* data)
{
    SelectionContent content;
    if (!data)
        return content;
    const QString hintType = QString::fromLatin1(passwordHintType);
    if (data->hasFormat(hintType) && data->data(hintType).trimmed() == "secret") {
        content.kind = SelectionContent::Kind::Secret;
        return content;
    }
    if (!data->hasText())
        return content;
    content.kind = SelectionContent::Kind::Text;
    content.text = data->text();
    return content;
}

bool X11SelectionReader::primaryOwnedBy(const ApplicationWindow& owner)
{
    if (!m_x11 || owner.windowId == 0)
        return false;
    xcb_connection_t* c = m_x11->connection;
    auto cookie = xcb_get_selection_owner(c, XCB_ATOM_PRIMARY);
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c, cookie, nullptr);
    if (!reply)
        return false;
    const xcb_window_t selectionOwner = reply->owner;
    std::free(reply);
    if (selectionOwner == XCB_WINDOW_NONE)
        return false;
    if (m_identity->sameClient(selectionOwner, xcb_window_t(owner.windowId)))
        return true;
    // Another connection of the same program (some toolkits keep one for
    // selections) counts only when the server vouches for both pids.
    if (!owner.processIdentifierVerified || owner.processIdentifier <= 0)
        return false;
    return m_identity->processOf(selectionOwner) == owner.processIdentifier;
}

SelectionContent X11SelectionReader::primarySelection(const ApplicationWindow& owner)
{
    if (!primaryOwnedBy(owner))
        return {};
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->supportsSelection())
        return {};
    return contentOf(clipboard->mimeData(QClipboard::Selection));
}

SelectionContent X11SelectionReader::clipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return {};
    return contentOf(clipboard->mimeData(QClipboard::Clipboard));
}

} // namespace kestrum
