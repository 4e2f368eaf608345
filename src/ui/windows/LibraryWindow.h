#pragma once

#include <QMainWindow>

namespace kestrum {

// The library window. The user never closes it: the close button hides it
// (after leaving full screen first), so its content and state survive until
// it is shown again. It keeps a light palette whatever the desktop theme.
class LibraryWindow : public QMainWindow {
    Q_OBJECT
public:
    // `content` becomes the central widget; null leaves an empty area.
    explicit LibraryWindow(QWidget* content = nullptr);

    bool hideOnExitFullScreenPending() const { return m_hideOnExitFullScreen; }
    // Makes the native window and its image memory at the size set, ahead
    // of the first show, so that the workers that touch the memory have
    // until then. Once; the first show does it otherwise.
    void prepareStore();

signals:
    // The first time the window is shown, once in its life.
    void firstShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_hideOnExitFullScreen = false;
    bool m_wasShown = false;
    bool m_storePrepared = false;
};

} // namespace kestrum
