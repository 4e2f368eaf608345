#pragma once

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace kestrum {

class SelectionView;

// The full-screen window of one region selection: frameless, above every
// other window, outside the window manager's control, showing a
// SelectionView over the frozen screen. While open it holds the keyboard
// and pointer grabs (Escape must reach it whichever window had the focus);
// hiding or destroying it always lets them go, so no exit path leaves the
// user's keyboard locked.
class CaptureOverlayWindow : public QWidget {
    Q_OBJECT
public:
    CaptureOverlayWindow(const QImage& frozenScreen, const QRect& screenGeometry);
    ~CaptureOverlayWindow() override;

    // Shows the window on its screen and takes the keyboard and pointer.
    void open();
    // Lets go of the grabs and hides the window.
    void dismiss();

    SelectionView* selectionView() const { return m_view; }
    bool holdsKeyboard() const { return m_holdsKeyboard; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void tryGrab();
    void releaseInput();

    SelectionView* m_view;
    QRect m_screenGeometry;
    QTimer m_grabRetry;
    int m_grabAttempts = 0;
    bool m_holdsKeyboard = false;
    bool m_holdsPointer = false;
};

} // namespace kestrum
