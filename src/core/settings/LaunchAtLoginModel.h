#pragma once

#include "core/settings/AutostartEntry.h"

#include <QObject>

namespace kestrum {

// The launch-at-login switch's state. The entry's status is read once, when
// the model is made; afterwards only setEnabled changes it: after a change
// (also a failed one) the status is read back from the file, and a failure
// is reported with its reason.
class LaunchAtLoginModel : public QObject {
    Q_OBJECT
public:
    explicit LaunchAtLoginModel(AutostartEntry entry, QObject* parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    const AutostartEntry& entry() const { return m_entry; }

    void setEnabled(bool enabled);

signals:
    // After every setEnabled, also when the value stayed (the switch springs
    // back to it).
    void enabledChanged(bool enabled);
    // A change the file system refused, with the system's reason (after
    // enabledChanged).
    void changeFailed(const QString& reason);

private:
    AutostartEntry m_entry;
    bool m_enabled;
};

} // namespace kestrum
