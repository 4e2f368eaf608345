#pragma once

#include "core/library/PromptCardData.h"
#include "core/store/FileStorageManager.h"

#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <memory>

class QWidget;

namespace kestrum::test {

// A private data folder with prompt files for the card and grid tests.
class LibraryFiles {
public:
    LibraryFiles();

    FileStorageManager& files() { return *m_files; }
    QString folder() const { return m_dir.filePath("Data"); }

    // A text prompt (optionally with a picture) whose files exist.
    PromptCardData prompt(PromptCaptureType type, const QString& text, const QImage& picture = QImage());
    QString writeImage(const QImage& image);
    // Waits until a file written now would carry a later modification time
    // than `path`, so that an in-place rewrite of it can be told apart.
    bool fileClockPassed(const QString& path) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FileStorageManager> m_files;
};

// A screenshot-like picture: a window with a title bar and some blocks.
QImage samplePicture(int width, int height, int seed);

QPalette lightPalette();
QPalette darkPalette();

// Sends the widget the event of the pointer coming in (or going out).
void hover(QWidget& widget, bool in);

// The widget drawn on a plain background of the palette's window colour.
QImage renderOn(QWidget& widget, const QPalette& palette);

// Where review pictures go: $KESTRUM_REVIEW_IMAGES_DIR/library when set, else
// a temporary folder that lives as long as the process.
QString reviewImagesFolder();

} // namespace kestrum::test
