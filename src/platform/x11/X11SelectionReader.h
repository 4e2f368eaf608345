#pragma once

#include "platform/SelectionReader.h"
#include "platform/x11/X11ClientIdentity.h"
#include "platform/x11/X11Connection.h"

#include <QObject>
#include <memory>

class QMimeData;

namespace kestrum {

// Reads PRIMARY and CLIPBOARD through Qt's clipboard (which does the X
// selection transfer), and asks the X server who owns PRIMARY before reading
// it. Clipboard changes are counted from Qt's change notices, so the event
// loop must run between checks.
class X11SelectionReader : public QObject, public SelectionReader {
    Q_OBJECT
public:
    explicit X11SelectionReader(QObject* parent = nullptr);
    ~X11SelectionReader() override;

    SelectionContent primarySelection(const ApplicationWindow& owner) override;
    quint64 clipboardChangeCount() const override { return m_clipboardChanges; }
    SelectionContent clipboard() override;

    // The MIME type by which password managers mark a secret, and its value.
    static constexpr const char* passwordHintType = "x-kde-passwordManagerHint";

    static SelectionContent contentOf(const QMimeData* data);

private:
    bool primaryOwnedBy(const ApplicationWindow& owner);

    std::optional<X11Connection> m_x11;
    std::unique_ptr<X11ClientIdentity> m_identity;
    quint64 m_clipboardChanges = 0;
};

} // namespace kestrum
