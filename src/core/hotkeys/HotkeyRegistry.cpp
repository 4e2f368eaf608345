/*
 * Grabs combinations through the backend and keeps track, by raw action id, of which are held,
 * which wait for a retry and which have an answer outstanding. First attempts get their result at
 * once, while retries are asked for and answered later; both end in registered(), which settles
 * the records. Failures and lost grabs go through failed(), which arms the shared timer, and the
 * timer leads back to retryPending. Suspending releases the grabs, and resuming registers every
 * action again from its current combination.
 */
#include "HotkeyRegistry.h"

#include "core/hotkeys/HotkeyKeyTable.h"

namespace kestrum {

HotkeyRegistry::HotkeyRegistry(GlobalHotkeyBackend* backend, SpecSource specs, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
    , m_specs(std::move(specs))
{
    // Single shot: a failure arms it again, so it stays quiet once nothing fails.
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(defaultRetryIntervalMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &HotkeyRegistry::retryPending);
    if (backend) {
        connect(backend, &GlobalHotkeyBackend::activated, this, &HotkeyRegistry::onActivated);
        connect(backend, &GlobalHotkeyBackend::registrationLost, this, &HotkeyRegistry::onRegistrationLost);
        connect(backend, &GlobalHotkeyBackend::registrationAnswered, this, &HotkeyRegistry::onRegistrationAnswered);
    }
}

HotkeyRegistry::~HotkeyRegistry()
{
    unregisterAll();
}

void HotkeyRegistry::registerAction(HotkeyAction action, Handler handler)
{
    m_handlers.insert(rawValue(action), std::move(handler));
    registerHotkey(action);
}

void HotkeyRegistry::registerHotkey(HotkeyAction action)
{
    const quint32 id = rawValue(action);
    // A retry's answer still to come is of an older request.
    m_answersAwaited.remove(id);
    const HotkeySpec spec = m_specs(action);
    // Stands when there is no backend or the key code has no name, so both cases take the ordinary
    // failure path.
    HotkeyGrabResult result = HotkeyGrabResult::Unavailable;
    const std::optional<QByteArray> keyName = HotkeyKeyTable::keyNameForKeyCode(spec.keyCode);
    if (m_backend && keyName)
        result = m_backend->registerHotkey(id, *keyName, HotkeyKeyTable::platformModifiers(spec.modifiers));
    registered(action, spec, result);
}

void HotkeyRegistry::retryHotkey(HotkeyAction action)
{
    const quint32 id = rawValue(action);
    const HotkeySpec spec = m_specs(action);
    const std::optional<QByteArray> keyName = HotkeyKeyTable::keyNameForKeyCode(spec.keyCode);
    if (!m_backend || !keyName) {
        registered(action, spec, HotkeyGrabResult::Unavailable);
        return;
    }
    // Asked without waiting for the system: the answer comes later.
    m_answersAwaited.insert(id);
    m_backend->registerHotkeyLater(id, *keyName, HotkeyKeyTable::platformModifiers(spec.modifiers));
}

void HotkeyRegistry::onRegistrationAnswered(quint32 id, HotkeyGrabResult result)
{
    const std::optional<HotkeyAction> action = hotkeyActionFromRaw(id);
    // Taking the id out doubles as the check: an answer no longer awaited, say after a release or
    // a direct registration, is dropped.
    if (!action || !m_answersAwaited.remove(id))
        return;
    registered(*action, m_specs(*action), result);
}

void HotkeyRegistry::registered(HotkeyAction action, const HotkeySpec& spec, HotkeyGrabResult result)
{
    const quint32 id = rawValue(action);
    if (result == HotkeyGrabResult::Registered) {
        if (!m_registered.contains(id))
            m_registered.append(id);
        // Success clears the announced mark as well, so a later loss of this combination is
        // reported afresh.
        m_pendingRetry.remove(id);
        m_reportedFailures.remove(id);
        emit registrationsChanged();
        return;
    }
    m_registered.removeAll(id);
    failed(action, spec);
    emit registrationsChanged();
}

void HotkeyRegistry::failed(HotkeyAction action, const HotkeySpec& spec)
{
    const quint32 id = rawValue(action);
    // Every failure is retried, but only the first is announced: refusals at about 0, 3 and 6
    // seconds give one registrationFailed.
    scheduleHotkeyRetry(action);
    if (!m_reportedFailures.contains(id)) {
        m_reportedFailures.insert(id);
        // Later, so that whoever caused the registration (a saved change,
        // say) reports its own outcome first.
        QMetaObject::invokeMethod(
            this, [this, action, spec] { emit registrationFailed(action, spec); }, Qt::QueuedConnection);
    }
}

void HotkeyRegistry::reapplyHotkeys()
{
    // All old grabs go first, so a combination that moved between actions is not still held under
    // its former id.
    unregisterAll();
    for (HotkeyAction action : allHotkeyActions())
        registerHotkey(action);
}

void HotkeyRegistry::suspendGlobalHotkeys()
{
    if (m_suspended)
        return;
    // Set before the release, since unregisterAll announces a change on an empty list only while
    // suspended.
    m_suspended = true;
    unregisterAll();
}

void HotkeyRegistry::resumeGlobalHotkeys()
{
    if (!m_suspended)
        return;
    m_suspended = false;
    reapplyHotkeys();
}

bool HotkeyRegistry::isRegistered(HotkeyAction action) const
{
    return m_registered.contains(rawValue(action));
}

QByteArray HotkeyRegistry::keyNameOfNativeKey(quint32 nativeScanCode) const
{
    return m_backend ? m_backend->keyNameOfNativeKey(nativeScanCode) : QByteArray();
}

void HotkeyRegistry::forgetReportedFailure(HotkeyAction action)
{
    m_reportedFailures.remove(rawValue(action));
}

void HotkeyRegistry::unregisterAll()
{
    const QList<quint32> registered = std::exchange(m_registered, {});
    // Retries still unanswered are dropped with what they took.
    const QSet<quint32> awaited = std::exchange(m_answersAwaited, {});
    if (m_backend) {
        for (quint32 id : registered)
            m_backend->unregisterHotkey(id);
        for (quint32 id : awaited)
            m_backend->unregisterHotkey(id);
    }
    if (!registered.isEmpty() || m_suspended)
        emit registrationsChanged();
}

void HotkeyRegistry::scheduleHotkeyRetry(HotkeyAction action)
{
    m_pendingRetry.insert(rawValue(action));
    // With the default 3000 ms, a failure at 0 s starts the timer and another at 2 s is retried
    // after only 1 s.
    if (m_retryTimer.isActive())
        return; // the pending retry takes this action too
    m_retryTimer.start();
}

void HotkeyRegistry::retryPending()
{
    // While suspended nothing may be grabbed; the resume registers all six.
    if (m_suspended)
        return;
    // Emptied before the loop, because a retry that fails at once puts its id back for the next
    // round.
    const QSet<quint32> pending = std::exchange(m_pendingRetry, {});
    for (quint32 id : pending) {
        if (const std::optional<HotkeyAction> action = hotkeyActionFromRaw(id))
            retryHotkey(*action);
    }
}

void HotkeyRegistry::onRegistrationLost(quint32 id, HotkeyGrabResult)
{
    const std::optional<HotkeyAction> action = hotkeyActionFromRaw(id);
    // A loss for an id no longer held, such as one released by a suspension, is ignored.
    if (!action || !m_registered.removeAll(id))
        return;
    failed(*action, m_specs(*action));
    emit registrationsChanged();
}

void HotkeyRegistry::onActivated(quint32 id)
{
    // A press for an action without a stored handler is dropped.
    const auto it = m_handlers.constFind(id);
    if (it == m_handlers.cend())
        return;
    // The handler runs after the event has been dealt with, in press order.
    QMetaObject::invokeMethod(this, *it, Qt::QueuedConnection);
}

} // namespace kestrum
