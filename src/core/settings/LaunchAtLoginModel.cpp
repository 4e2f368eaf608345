/*
 * Keeps a switch in step with the autostart file by applying a change, reading the file back and
 * then reporting.
 */
#include "LaunchAtLoginModel.h"

#include <QLoggingCategory>

namespace kestrum {

Q_LOGGING_CATEGORY(lcLaunchAtLogin, "kestrum.settings")

LaunchAtLoginModel::LaunchAtLoginModel(AutostartEntry entry, QObject* parent)
    : QObject(parent)
    , m_entry(std::move(entry))
    , m_enabled(m_entry.isEnabled())
{
}

void LaunchAtLoginModel::setEnabled(bool enabled)
{
    QString error;
    const bool done = enabled ? m_entry.enable(&error) : m_entry.disable(&error);
    // Whatever happened, the switch shows what the file says now.
    m_enabled = m_entry.isEnabled();
    // m_enabled is set before either signal, so a slot that asks isEnabled() already gets the
    // state read back.
    emit enabledChanged(m_enabled);
    if (!done) {
        qCWarning(lcLaunchAtLogin) << "autostart entry not changed:" << error;
        emit changeFailed(error);
    }
}

} // namespace kestrum
