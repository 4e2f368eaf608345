/*
 * Draws one hot-key setting as a row of key caps and lets a click start or stop the recording of a
 * new combination. The recorder and the manager hold the real state: their signals lead to
 * refresh(), which reads them again and keeps only the refused mark. Painting asks the manager for
 * the combination afresh and does not use the button's text. The manager is held weakly, so once
 * it is gone the button neither refreshes nor paints.
 */
#include "HotkeyRecorderButton.h"

#include "core/hotkeys/HotkeyManager.h"
#include "core/l10n/KestrumTheme.h"
#include "core/settings/HotkeyChips.h"
#include "core/settings/AppLanguage.h"
#include "core/shell/CaptureMessages.h"
#include "core/shell/HotkeyRecordingDisplay.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kestrum {

namespace {

// The frame of a combination that is not in force: the orange of warnings.
const QColor kRefusedFrame(230, 126, 34);

} // namespace

HotkeyRecorderButton::HotkeyRecorderButton(HotkeyManager& manager, HotkeyAction action, QWidget* parent)
    : QPushButton(parent)
    , m_manager(&manager)
    , m_action(action)
{
    setCheckable(true);
    // A click must not give it the keyboard: a plain Space would press it
    // again and end the recording.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse() tint
    // in paintEvent() needs.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // A checkable button flips its own check state before clicked is emitted. The refresh() at the
    // end sets it to what the recorder says.
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_manager)
            m_manager->recorder().toggleRecording(m_action);
        refresh();
    });
    connect(&manager.recorder(), &HotkeyRecorder::recordingChanged, this, &HotkeyRecorderButton::refresh);
    connect(&manager, &HotkeyManager::specChanged, this, &HotkeyRecorderButton::refresh);
    connect(&manager, &HotkeyManager::registrationsChanged, this, &HotkeyRecorderButton::refresh);
    refresh();
}

bool HotkeyRecorderButton::isRecording() const
{
    return m_manager && m_manager->recorder().recordingAction() == m_action;
}

void HotkeyRecorderButton::refresh()
{
    if (!m_manager)
        return;
    const HotkeySpec stored = m_manager->spec(m_action);
    const bool recording = isRecording();
    const HotkeySpec shown = recording
        ? recordingDisplaySpec(stored, m_manager->recorder().recordingLiveModifiers(), m_manager->recorder().recordingLiveKey())
        : stored;
    // Key names such as "&" must not turn into mnemonics.
    QString text = shown.displayText();
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // This text is not painted, but Qt offers it as the accessible name, and a changed text brings
    // on the repaint that redraws the chips.
    setText(text);
    // This emits toggled at most, not clicked, so it cannot start or stop a recording.
    setChecked(recording);

    // While recording nothing is in force anyway; the mark is for the rest.
    const bool refused = !m_manager->hotkeysSuspended()
        && m_manager->registry().pendingRetryActions().contains(rawValue(m_action));
    // Qt knows nothing of m_refused, so a change of the frame colour has to ask for its own
    // repaint.
    if (refused != m_refused) {
        m_refused = refused;
        update();
    }
    const QString why = refused ? CaptureMessages::hotkeyUnavailableToast(m_action, stored, currentAppLanguage()).text
                                : QString();
    // An empty text removes the tooltip and the description again once the mark is gone.
    setToolTip(why);
    setAccessibleDescription(why);
}

void HotkeyRecorderButton::paintEvent(QPaintEvent*)
{
    if (!m_manager)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool recording = isRecording();
    const QColor accent = KestrumTheme::accent();
    const QColor text = palette().color(QPalette::WindowText);
    // Scales the alpha the colour already has: 0.5 with a factor of 0.2 gives 0.1. The colour is a
    // copy, so the caller's stays as it was.
    auto withAlpha = [](QColor c, qreal a) {
        c.setAlphaF(float(c.alphaF() * a));
        return c;
    };

    const QRectF field = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(field, 7, 7);
    p.fillPath(shape, palette().color(QPalette::Base));
    if (recording)
        p.fillPath(shape, withAlpha(accent, 0.08));
    else if (underMouse())
        p.fillPath(shape, QColor(0, 0, 0, 13));
    const qreal border = recording || m_refused ? 1.5 : 1.0;
    // Recording wins over the refused mark, so the orange frame is not seen while this row
    // records.
    const QColor frame = recording ? withAlpha(accent, 0.55) : m_refused ? kRefusedFrame : withAlpha(text, 0.2);
    p.setPen(QPen(frame, border));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path. Moving the path in by half the width (0.75 for a 1.5 pen)
    // keeps the whole stroke inside the field.
    p.drawRoundedRect(field.adjusted(border / 2, border / 2, -border / 2, -border / 2), 7, 7);

    const QList<HotkeyChip> chips = hotkeyChips(m_manager->spec(m_action), recording,
        m_manager->recorder().recordingLiveModifiers(), m_manager->recorder().recordingLiveKey());
    QFont capFont = font();
    capFont.setPixelSize(12);
    capFont.setWeight(QFont::Medium);
    QFont plusFont = font();
    plusFont.setPixelSize(11);
    plusFont.setWeight(QFont::DemiBold);
    qreal x = 12;
    const qreal centreY = height() / 2.0;
    for (const HotkeyChip& chip : chips) {
        if (chip.separator) {
            p.setFont(plusFont);
            const qreal w = QFontMetricsF(plusFont).horizontalAdvance(chip.text);
            p.setPen(withAlpha(text, 0.3));
            p.drawText(QRectF(x, 0, w, height()), Qt::AlignCenter, chip.text);
            x += w + 4;
            continue;
        }
        p.setFont(capFont);
        // The text gets 7 pixels on either side, with 18 as the least width: a text 10 wide gives
        // a cap of 24, and one 3 wide gives 17, which becomes 18.
        const qreal w = std::max(18.0, QFontMetricsF(capFont).horizontalAdvance(chip.text) + 14);
        const QRectF cap(x, centreY - 11, w, 22);
        if (chip.lit) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(accent, 0.14));
            p.drawRoundedRect(cap, 5, 5);
        }
        p.setPen(chip.lit ? accent : text);
        p.drawText(cap, Qt::AlignCenter, chip.text);
        // A gap of 4 follows each chip: a first cap 24 wide starts at 12, so the next chip starts
        // at 40.
        x += w + 4;
    }
}

} // namespace kestrum
