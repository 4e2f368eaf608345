/*
 * Takes a toast through its life: presentToast drops the panel before it, creates the new one
 * raised and fully transparent, slides it in and starts the timer, whose timeout calls dismiss to
 * fade the panel out and delete it. The panel has no parent, so this object owns it through
 * m_panel. The animations are children of the panel and go when it goes.
 */
#include "ui/shell/CaptureToastPresenter.h"

#include "core/shell/ToastGeometry.h"
#include "ui/shell/CaptureToastPanel.h"

#include <QGuiApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>

namespace kestrum {

CaptureToastPresenter::CaptureToastPresenter(QObject* parent)
    : QObject(parent)
{
    m_dismissTimer.setSingleShot(true);
    m_dismissTimer.setInterval(displayMs);
    connect(&m_dismissTimer, &QTimer::timeout, this, &CaptureToastPresenter::dismiss);
}

CaptureToastPresenter::~CaptureToastPresenter()
{
    delete m_panel.data();
}

void CaptureToastPresenter::presentToast(const ToastMessage& message)
{
    // Left running, the old toast's timer would cut the new one short: 2000 ms into the old toast,
    // the new one would get only 800 ms.
    m_dismissTimer.stop();
    if (m_panel) {
        // Replaced at once: no fade-out for the old one.
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }

    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;

    auto* panel = new CaptureToastPanel(message);
    const QPoint rest = ToastGeometry::restingPosition(screen->availableGeometry(), panel->height());
    panel->setPlace(QPoint(rest.x(), rest.y() - ToastGeometry::slideDistance));
    panel->setWindowOpacity(0.0);
    m_panel = panel;
    panel->show();

    // No start value is set, so each animation begins at the property's current value: the raised
    // place and zero opacity given above.
    auto* slide = new QPropertyAnimation(panel, "place", panel);
    slide->setDuration(slideInMs);
    slide->setEndValue(rest);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(slideInMs);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    auto* group = new QParallelAnimationGroup(panel);
    group->addAnimation(slide);
    group->addAnimation(fade);
    group->start(QAbstractAnimation::DeleteWhenStopped);

    // Counted from the start of the slide, so the toast rests for about 2800 - 220 = 2580 ms.
    m_dismissTimer.start();
    emit toastShown(message.text);
}

void CaptureToastPresenter::dismiss()
{
    CaptureToastPanel* panel = m_panel;
    if (!panel)
        return;
    auto* rise = new QPropertyAnimation(panel, "place", panel);
    rise->setDuration(fadeOutMs);
    rise->setEndValue(panel->place() - QPoint(0, ToastGeometry::fadeOutRise));
    rise->setEasingCurve(QEasingCurve::InCubic);
    auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(fadeOutMs);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InCubic);
    auto* group = new QParallelAnimationGroup(panel);
    group->addAnimation(rise);
    group->addAnimation(fade);
    const QPointer<CaptureToastPanel> guard(panel);
    connect(group, &QAbstractAnimation::finished, this, [this, guard] {
        if (!guard)
            return;
        guard->hide();
        // A toast presented during the fade has already taken m_panel, and must keep it.
        if (m_panel == guard)
            m_panel = nullptr;
        // Not deleted directly, because the group emitting this signal is a child of the panel.
        guard->deleteLater();
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace kestrum
