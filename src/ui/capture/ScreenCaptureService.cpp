/*
 * Runs one region capture from request to answer, carried by a session token. startCapture opens
 * the session and hides the application's windows, grabAndOpen takes the picture and shows the
 * overlay, and the overlay's view answers through captureScreen or selectionViewDidCancel. Both
 * lead through queueFinish to finish, which tears everything down and hands over the result. Each
 * delayed step carries its token and is dropped when that token is no longer current, so a late
 * timer or queued call cannot touch a later session.
 */
#include "ScreenCaptureService.h"

#include "CaptureOverlayWindow.h"
#include "SelectionView.h"
#include "core/capture/RegionCrop.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace kestrum {

ScreenCaptureService::ScreenCaptureService(QObject* parent)
    : QObject(parent)
{
}

ScreenCaptureService::~ScreenCaptureService()
{
    // The overlay goes first so that its input grabs are released before the application's windows
    // return.
    closeOverlay();
    restoreOwnWindows();
}

ScreenCaptureService& ScreenCaptureService::shared()
{
    // Parented to qApp, so the application object must exist before the first call and destroys
    // the service with itself.
    static ScreenCaptureService* instance = new ScreenCaptureService(qApp);
    return *instance;
}

void ScreenCaptureService::startCapture(Completion completion)
{
    if (m_sessions.isOpen())
        return;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    const auto token = m_sessions.open(std::move(completion));
    emit captureStarted();
    const int settle = hideOwnWindows() ? hideSettleMs : 0;
    // Even a delay of 0 goes through the event loop, so the grab does not run inside startCapture.
    // The screen is held by QPointer because it may be unplugged during the wait; grabAndOpen then
    // sees an empty geometry and finishes with nothing.
    QTimer::singleShot(settle, this, [this, token = *token, screen = QPointer<QScreen>(screen)] {
        grabAndOpen(token, screen);
    });
}

void ScreenCaptureService::grabAndOpen(Token token, QPointer<QScreen> screen)
{
    if (!m_sessions.isCurrent(token))
        return;
    const QRect geometry = screen ? screen->geometry() : QRect();
    const QImage shot = geometry.isEmpty() ? QImage() : screen->grabWindow(0).toImage();
    if (shot.isNull()) {
        finish(token, std::nullopt);
        return;
    }
    // The grab's own size gives the pixels per point, whatever scaling
    // settings led to it.
    m_scale = qreal(shot.width()) / geometry.width();
    m_frozen = shot;
    m_frozen.setDevicePixelRatio(m_scale);

    m_overlay = new CaptureOverlayWindow(m_frozen, geometry);
    SelectionView* view = m_overlay->selectionView();
    connect(view, &SelectionView::selectionAccepted, this,
            [this, token](const QRectF& selection) { captureScreen(token, selection); });
    connect(view, &SelectionView::cancelled, this, [this, token] { selectionViewDidCancel(token); });
    m_overlay->open();
}

void ScreenCaptureService::captureScreen(Token token, const QRectF& selection)
{
    // Only a selection that the tracker lets through is cropped; a refused one queues no answer.
    if (!m_sessions.beginCapture(token))
        return;
    const QImage region = RegionCrop::crop(m_frozen, selection, m_scale);
    queueFinish(token, region.isNull() ? std::nullopt : std::optional<QImage>(region));
}

void ScreenCaptureService::selectionViewDidCancel(Token token)
{
    queueFinish(token, std::nullopt);
}

void ScreenCaptureService::queueFinish(Token token, std::optional<QImage> image)
{
    // After the event that ended the selection has been handled.
    QMetaObject::invokeMethod(
        this, [this, token, image = std::move(image)] { finish(token, image); }, Qt::QueuedConnection);
}

void ScreenCaptureService::finish(Token token, std::optional<QImage> image)
{
    if (!m_sessions.isCurrent(token))
        return;
    // The completion is taken out first and run last, when the overlay is closed, the frozen image
    // released and the windows shown again.
    Completion completion = m_sessions.finish(token);
    closeOverlay();
    m_frozen = QImage();
    restoreOwnWindows();
    if (completion)
        completion(std::move(image));
}

bool ScreenCaptureService::isHiddenForCapture(const QWidget* widget)
{
    if (!widget->isWindow() || !widget->isVisible() || widget->isMinimized())
        return false;
    // The tray icon is a window of ours too, docked into the panel: unmapping
    // it makes the tray drop it for good.
    return !widget->inherits("QSystemTrayIconSys");
}

bool ScreenCaptureService::hideOwnWindows()
{
    m_hidden.clear();
    m_activeBeforeHide = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != m_overlay && isHiddenForCapture(w))
            m_hidden.append(w);
    }
    for (const QPointer<QWidget>& w : std::as_const(m_hidden))
        w->hide();
    return !m_hidden.isEmpty();
}

void ScreenCaptureService::restoreOwnWindows()
{
    // Emptying the list while taking it makes a second call harmless, such as the destructor's
    // after a finished capture.
    const auto hidden = std::exchange(m_hidden, {});
    for (const QPointer<QWidget>& w : hidden) {
        if (w)
            w->show();
    }
    if (const QPointer<QWidget> active = std::exchange(m_activeBeforeHide, nullptr); active && active->isVisible())
        active->activateWindow();
}

void ScreenCaptureService::closeOverlay()
{
    if (!m_overlay)
        return;
    // The member is cleared before dismiss, so overlayWindow already reports none while the window
    // is being hidden.
    CaptureOverlayWindow* overlay = m_overlay;
    m_overlay = nullptr;
    overlay->dismiss();
    overlay->deleteLater();
}

} // namespace kestrum
