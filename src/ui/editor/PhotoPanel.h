#pragma once

#include <QImage>
#include <QWidget>

namespace kestrum {

class BusyIndicator;

// The picture of a prompt, fitted into a rounded panel. While it loads a
// busy mark turns; when the load finished without a picture a still
// "unavailable" mark shows instead. A double click asks for the viewer and
// the context menu offers the download, both only while a picture is shown.
class PhotoPanel : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, shown, unavailable };

    explicit PhotoPanel(const QString& downloadTitle, QWidget* parent = nullptr);

    void setLoading();
    // A null image means the load finished without a picture.
    void setImage(const QImage& image);
    State state() const { return m_state; }
    QImage image() const { return m_image; }
    // Where the picture is drawn inside the panel.
    QRectF pictureRect() const;

signals:
    void openRequested();
    void downloadRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_downloadTitle;
    QImage m_image;
    State m_state = State::loading;
    BusyIndicator* m_busy;
};

} // namespace kestrum
