#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

class AppModelContainer;
class FileStorageManager;
class PhotoViewerView;
class PhotoViewerWindow;

// Owns the photo viewer window: one per process, made by the first show,
// reused while it is open (its size and place kept, its content replaced by
// a fresh viewer), forgotten when it closes. Wheel and touchpad scrolls over
// the window zoom the picture and scroll nothing else; while a text box is
// edited, keys typed anywhere in the viewer window go into the box (keys of
// other windows never do). A viewer whose prompt is deleted meanwhile closes
// without writing. Main thread only.
class PhotoViewerManager : public QObject {
    Q_OBJECT
public:
    // Null container or files: the process-wide ones, when first needed.
    explicit PhotoViewerManager(AppModelContainer* container = nullptr, FileStorageManager* files = nullptr,
                                QObject* parent = nullptr);
    ~PhotoViewerManager() override;

    static PhotoViewerManager& shared();

    // Shows the prompt's picture (its stored image, titled with its title).
    // A prompt without a readable image shows an empty viewer that cannot
    // save; an unknown id does nothing. An open viewer leaves (and saves)
    // first; when its save fails it stays and nothing new is shown.
    void show(const QUuid& promptId);
    // Shows a picture; `imagePath` is where saving writes (nothing: the PNG
    // copy only). `promptId` ties the viewer to its prompt's life.
    void show(const QImage& image, const QString& title, const std::optional<QString>& imagePath,
              const QUuid& promptId = {});

    PhotoViewerWindow* viewerWindow() const { return m_window; }
    PhotoViewerView* view() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppModelContainer& container();
    FileStorageManager& files();
    void checkPromptStillExists();
    // The open view saves and may go; false when it has to stay.
    bool letCurrentViewLeave();
    bool promptExists(const QUuid& id);

    AppModelContainer* m_container;
    FileStorageManager* m_files;
    QPointer<PhotoViewerWindow> m_window;
    QUuid m_promptId;
    bool m_watchingStore = false;
    bool m_forwarding = false;
};

} // namespace kestrum
