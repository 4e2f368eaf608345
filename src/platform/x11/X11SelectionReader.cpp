/*
 * Turns a selection into empty content, a secret without its characters, or text. The public reads
 * settle who owns the selection and then branch: what this process holds goes through contentOf,
 * what another client holds through foreignContent, and both look at the password hint before any
 * text. Owner queries run on the application's connection, transfers on the private one inside
 * m_transfer. Without X11 primarySelection returns empty content, while clipboard still answers
 * from Qt.
 */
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
    if (m_x11) {
        m_identity = std::make_unique<X11ClientIdentity>(m_x11->connection);
        m_transfer = std::make_unique<X11SelectionTransfer>();
        // Atoms are server-wide, so this one, interned on the transfer's private connection, also
        // works in ownerOf on the application's connection.
        m_clipboardAtom = m_transfer->atom("CLIPBOARD");
        m_clipboardWatcher = std::make_unique<X11SelectionWatcher>("CLIPBOARD");
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            // Qt emits this signal for the PRIMARY selection too, which must not move the
            // clipboard count.
            if (mode == QClipboard::Clipboard)
                ++m_qtClipboardChanges;
        });
    }
}

quint64 X11SelectionReader::clipboardChangeCount() const
{
    // The watcher's validity is settled in its constructor, so the source does not switch between
    // calls and successive counts stay comparable.
    if (m_clipboardWatcher && m_clipboardWatcher->isValid())
        return m_clipboardWatcher->changeCount();
    return m_qtClipboardChanges;
}

X11SelectionReader::~X11SelectionReader() = default;

SelectionContent X11SelectionReader::contentOf(const QMimeData* data)
{
    SelectionContent content;
    if (!data)
        return content;
    const QString hintType = QString::fromLatin1(passwordHintType);
    // The hint comes before the text so that a password is reported without its characters.
    // Trimming lets "secret\n" match; another hint value falls through to ordinary text.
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

xcb_window_t X11SelectionReader::ownerOf(xcb_atom_t selection) const
{
    xcb_connection_t* c = m_x11->connection;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    // A failed query reads as no owner, which makes both callers return empty content.
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return owner;
}

bool X11SelectionReader::primaryOwnedBy(xcb_window_t selectionOwner, const ApplicationWindow& owner) const
{
    if (selectionOwner == XCB_WINDOW_NONE || owner.windowId == 0)
        return false;
    if (m_identity->sameClient(selectionOwner, xcb_window_t(owner.windowId)))
        return true;
    // Another connection of the same program (some toolkits keep one for
    // selections) counts only when the server vouches for both pids.
    if (!owner.processIdentifierVerified || owner.processIdentifier <= 0)
        return false;
    return m_identity->processOf(selectionOwner) == owner.processIdentifier;
}

SelectionContent X11SelectionReader::foreignContent(xcb_atom_t selection)
{
    SelectionContent content;
    if (!m_transfer || !m_transfer->isValid())
        return content;
    const QList<xcb_atom_t> targets = m_transfer->targets(selection);
    const xcb_atom_t hint = m_transfer->atom(passwordHintType);
    if (targets.contains(hint)) {
        // Announced as a secret: unreadable counts as secret too.
        const auto value = m_transfer->convert(selection, hint);
        // A hint that reads as something other than "secret" falls through to the text forms
        // below.
        if (!value || value->data.trimmed() == "secret") {
            content.kind = SelectionContent::Kind::Secret;
            return content;
        }
    }

    struct TextForm {
        xcb_atom_t atom;
        bool utf8;
    };
    // Order is preference: UTF-8 forms come before STRING, which is Latin-1 and cannot carry a
    // character such as the euro sign. If an owner lists UTF8_STRING and STRING but the first
    // conversion fails, the loop goes on to STRING.
    const TextForm forms[] = {
        {m_transfer->atom("UTF8_STRING"), true},
        {m_transfer->atom("text/plain;charset=utf-8"), true},
        {XCB_ATOM_STRING, false},
        {m_transfer->atom("text/plain"), true},
    };
    for (const TextForm& form : forms) {
        // An owner that lists no targets still gets asked for text.
        if (!targets.isEmpty() && !targets.contains(form.atom))
            continue;
        const auto value = m_transfer->convert(selection, form.atom);
        if (!value)
            continue;
        // An empty but successful conversion still counts as text and ends the search.
        content.kind = SelectionContent::Kind::Text;
        content.text = form.utf8 ? QString::fromUtf8(value->data) : QString::fromLatin1(value->data);
        return content;
    }
    return content;
}

SelectionContent X11SelectionReader::primarySelection(const ApplicationWindow& owner)
{
    if (!m_x11)
        return {};
    const xcb_window_t selectionOwner = ownerOf(XCB_ATOM_PRIMARY);
    if (!primaryOwnedBy(selectionOwner, owner))
        return {};
    QClipboard* clipboard = QGuiApplication::clipboard();
    // foreignContent would block this thread while waiting for an answer that the same thread has
    // to give, so our own selection is read through Qt.
    if (clipboard && clipboard->ownsSelection())
        return contentOf(clipboard->mimeData(QClipboard::Selection));
    return foreignContent(XCB_ATOM_PRIMARY);
}

SelectionContent X11SelectionReader::clipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!m_x11 || (clipboard && clipboard->ownsClipboard()))
        return clipboard ? contentOf(clipboard->mimeData(QClipboard::Clipboard)) : SelectionContent{};
    // Asking first avoids a series of conversions that cannot succeed when nobody owns the
    // clipboard.
    if (ownerOf(m_clipboardAtom) == XCB_WINDOW_NONE)
        return {};
    return foreignContent(m_clipboardAtom);
}

} // namespace kestrum
