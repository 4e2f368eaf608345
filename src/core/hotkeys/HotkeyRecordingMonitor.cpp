#include "HotkeyRecordingMonitor.h"

#include "core/hotkeys/HotkeyKeyTable.h"
#include "core/hotkeys/HotkeyRecorder.h"

#include <QKeyEvent>

namespace kestrum {

namespace {

// The modifier a modifier key itself stands for, or none.
Qt::KeyboardModifiers modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return Qt::MetaModifier;
    default: return Qt::NoModifier;
    }
}

} // namespace

HotkeyRecordingMonitor::HotkeyRecordingMonitor(HotkeyRecorder& recorder, QObject* parent)
    : QObject(parent)
    , m_recorder(&recorder)
{
}

bool HotkeyRecordingMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_recorder || !m_recorder->recordingAction())
        return QObject::eventFilter(watched, event);
    // Each key event passes every object between the window and its widget;
    // only the one addressed to a window is taken, so each counts once.
    if (!watched->isWindowType())
        return QObject::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // No menu or button shortcut may take the key being recorded.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return handleKey(static_cast<QKeyEvent*>(event));
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool HotkeyRecordingMonitor::handleKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers own = modifierOfKey(event->key());
    if (own != Qt::NoModifier) {
        // The event's modifiers may or may not include the key's own change.
        Qt::KeyboardModifiers mods = event->modifiers();
        if (event->type() == QEvent::KeyPress)
            mods |= own;
        else
            mods &= ~own;
        return m_recorder->handleRecordingModifiers(HotkeyKeyTable::modifierBits(mods));
    }
    if (event->type() != QEvent::KeyPress)
        return false;

    // The key's place on the keyboard, not the character the active layout
    // gives it: the AZERTY "&/1" key is 1, the Russian "С" key is C. Only a
    // key event without a native key (a synthetic one) is read by its Qt key.
    bool known = false;
    std::optional<quint16> keyCode = m_recorder->keyCodeOfNativeKey(event->nativeScanCode(), &known);
    if (!known)
        keyCode = HotkeyKeyTable::keyCodeForQtKey(event->key());
    return m_recorder->handleRecordingKeyPress(keyCode, HotkeyKeyTable::modifierBits(event->modifiers()));
}

} // namespace kestrum
