#pragma once

#include "core/shell/ToastMessage.h"
#include "ui/shell/CaptureToastPanel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace kestrum {


// Shows at most one toast at a time near the top of the primary screen: it
// slides in over 0.22 s, stays 2.8 s, and fades out over 0.18 s. A new toast
// replaces the current one at once, without animation. Main thread only.
class CaptureToastPresenter : public QObject {
    Q_OBJECT
public:
    explicit CaptureToastPresenter(QObject* parent = nullptr);
    ~CaptureToastPresenter() override;

    void presentToast(const ToastMessage& message);

    // The panel on screen now, or null.
    CaptureToastPanel* currentPanel() const { return m_panel; }

    static constexpr int slideInMs = 220;
    static constexpr int displayMs = 2800;
    static constexpr int fadeOutMs = 180;

signals:
    // After a toast was put on screen (tests and the log follow it).
    void toastShown(const QString& text);

private:
    void dismiss();

    QPointer<CaptureToastPanel> m_panel;
    QTimer m_dismissTimer;
};

} // namespace kestrum
