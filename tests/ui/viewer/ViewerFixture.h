/*
 * Gives viewer tests a store, a picture file and a manager that live in a temporary folder made
 * anew for each test. SetUp() saves the picture first, because the prompt it then inserts carries
 * the path that came back, and builds the manager last over the store and the file manager. A test
 * calls open() to show that prompt, turns unit points of the picture into canvas points with at(),
 * and sends mouse input there with click() or drag().
 */
#pragma once

#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/viewer/PhotoViewerState.h"
#include "ui/viewer/PhotoViewerManager.h"
#include "ui/viewer/PhotoViewerView.h"
#include "ui/viewer/PhotoViewerWindow.h"
#include "ui/viewer/ViewerCanvas.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::test {

// A real store in a temporary folder holding one screenshot prompt whose
// picture is 400 × 300 of plain grey, and a viewer manager over both.
class ViewerFixture : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last: the store and the files inside the folder are
    // let go before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> container;
    std::unique_ptr<FileStorageManager> files;
    std::unique_ptr<PhotoViewerManager> manager;
    QUuid promptId = QUuid::createUuid();
    QString imagePath;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        container = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
        ASSERT_TRUE(container) << error.toStdString();
        files = std::make_unique<FileStorageManager>(dir.filePath("Data"));
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(QColor(128, 128, 128));
        imagePath = *files->saveImage(picture, promptId);
        PromptItem prompt;
        prompt.id = promptId;
        prompt.title = QStringLiteral("A screenshot");
        prompt.captureTypeRaw = QStringLiteral("screenshot");
        prompt.createdAt = QDateTime::currentDateTimeUtc();
        prompt.imageFilePath = imagePath;
        ASSERT_TRUE(container->mainContext().insertPrompt(prompt)) << container->mainContext().lastError().toStdString();
        manager = std::make_unique<PhotoViewerManager>(container.get(), files.get());
    }

    // The manager was given bare pointers to the container and the file manager, so it goes while
    // both still exist.
    void TearDown() override { manager.reset(); }

    PhotoViewerView* open()
    {
        manager->show(promptId);
        PhotoViewerView* view = manager->view();
        // The view is null if show() made none, so callers check the result. The chooser put in
        // here drops its callback and hands back no path.
        if (view)
            view->setExportChooser([](QWidget*, std::function<void(const QString&)>) {});
        return view;
    }

    // Gives an empty array when the file can't be opened, so a before-and-after comparison means
    // something only if the first read was not empty.
    QByteArray fileBytes() const
    {
        QFile file(imagePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
    {
        // A move has no button of its own, hence NoButton, while `buttons` is what is held after
        // the event. sendEvent() is synchronous: the widget has handled the event on return.
        QMouseEvent event(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }

    // A press, moves and a release from `from` to `to` on the canvas.
    static void drag(ViewerCanvas* canvas, QPointF from, QPointF to)
    {
        mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
        // The moves land at 20, 40, 60, 80 and 100 for a drag from x = 0 to x = 100, so the last
        // one is already at `to`. Dividing by 5.0 keeps the fractions that integer division would
        // drop.
        for (int i = 1; i <= 5; ++i)
            mouse(canvas, QEvent::MouseMove, from + (to - from) * (i / 5.0), Qt::LeftButton);
        mouse(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // Still sends the five moves, all at the pressed point, so the canvas must take a move of no
    // distance as part of a click.
    static void click(ViewerCanvas* canvas, QPointF at) { drag(canvas, at, at); }

    // Canvas point of a unit point of the picture.
    static QPointF at(ViewerCanvas* canvas, QPointF unit)
    {
        // With a picture rectangle at (100, 50) of 400 × 300, the unit point (0.5, 0.25) gives
        // (300, 125). The rectangle is read at each call, so points worked out before a zoom or
        // resize no longer fit.
        const QRectF r = canvas->imageRect();
        return QPointF(r.left() + unit.x() * r.width(), r.top() + unit.y() * r.height());
    }
};

} // namespace kestrum::test
