#pragma once

#include "core/capture/CaptureSessionTracker.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <optional>

class QScreen;
class QWidget;

namespace kestrum {

class CaptureOverlayWindow;

// Lets the user pick a rectangle of the screen under the pointer and gives
// its pixels. Freeze-frame: the application's own windows are hidden, the
// screen is grabbed once, and the selection is made on that frozen image in
// a full-screen overlay, so the image never holds the overlay, any window of
// this application or the pointer. The windows come back when it ends.
//
// Use from the main thread only:
//
//     ScreenCaptureService::shared().startCapture([](std::optional<QImage> image) {
//         if (!image) { /* cancelled or failed: "captureCancelled" */ return; }
//         // *image holds the region at device pixels; image->devicePixelRatio()
//         // is the screen's scale, so image->deviceIndependentSize() is the
//         // selection in points.
//     });
//
// The completion runs on the main thread, exactly once per accepted
// request: with the image after a drag whose sides both exceed ten points;
// with nothing after Escape, a click, a smaller drag or a failed grab; at
// once (before startCapture returns) when there is no screen. A request
// made while a selection is open is dropped and its completion never runs.
// An X11 session has no screen-recording permission to ask for: screen
// content is always readable, so there is no access step before the
// overlay opens.
class ScreenCaptureService : public QObject {
    Q_OBJECT
public:
    using Completion = CaptureSessionTracker::Completion;

    explicit ScreenCaptureService(QObject* parent = nullptr);
    ~ScreenCaptureService() override;

    static ScreenCaptureService& shared();

    void startCapture(Completion completion);

    bool isCapturing() const { return m_sessions.isOpen(); }
    // The open overlay, none before the screen was grabbed and after the end.
    CaptureOverlayWindow* overlayWindow() const { return m_overlay; }

    // Time given to the server (and a compositor) to repaint what the
    // hidden windows covered before the screen is grabbed.
    static constexpr int hideSettleMs = 150;

    // Whether a top-level widget is hidden while the screen is grabbed: a
    // shown, not minimized window, never the tray icon.
    static bool isHiddenForCapture(const QWidget* widget);

signals:
    // A selection begins: what reads the region can load now, while the
    // user is still choosing it.
    void captureStarted();

private:
    using Token = CaptureSessionTracker::Token;

    void grabAndOpen(Token token, QPointer<QScreen> screen);
    void captureScreen(Token token, const QRectF& selection);
    void selectionViewDidCancel(Token token);
    void queueFinish(Token token, std::optional<QImage> image);
    void finish(Token token, std::optional<QImage> image);
    bool hideOwnWindows();
    void restoreOwnWindows();
    void closeOverlay();

    CaptureSessionTracker m_sessions;
    QPointer<CaptureOverlayWindow> m_overlay;
    QImage m_frozen;
    qreal m_scale = 1.0;
    QList<QPointer<QWidget>> m_hidden;
    QPointer<QWidget> m_activeBeforeHide;
};

} // namespace kestrum
