#pragma once

#include <QPointer>
#include <QWidget>

namespace kestrum {

class PhotoViewerView;

// The photo viewer's top-level window: dark whatever the desktop theme,
// 1000 × 720 when made, at least 480 × 360. Deleted when closed; the view
// it holds saves first, and a failed save keeps the window open.
class PhotoViewerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1000, 720};
    static constexpr QSize minimumWindowSize{480, 360};

    explicit PhotoViewerWindow(QWidget* parent = nullptr);

    PhotoViewerView* view() const { return m_view; }
    // Puts a new view in place of the old one, which leaves (and saves)
    // first; false, with the old view kept and `view` deleted, when it could
    // not save.
    bool setView(PhotoViewerView* view);
    void centreOnScreen();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<PhotoViewerView> m_view;
};

} // namespace kestrum
