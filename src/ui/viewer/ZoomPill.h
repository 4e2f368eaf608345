#pragma once

#include <QWidget>

class QLabel;

namespace kestrum {

class ViewerIconButton;

// The zoom controls at the bottom right: zoom out, the percentage, zoom in,
// actual size.
class ZoomPill : public QWidget {
    Q_OBJECT
public:
    explicit ZoomPill(QWidget* parent = nullptr);

    // scale × 100, truncated, then "%".
    void setScale(qreal scale);
    QString percentText() const;
    ViewerIconButton* zoomOutButton() const { return m_out; }
    ViewerIconButton* zoomInButton() const { return m_in; }
    ViewerIconButton* resetButton() const { return m_reset; }

signals:
    void zoomOutClicked();
    void zoomInClicked();
    void resetClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewerIconButton* m_out;
    QLabel* m_percent;
    ViewerIconButton* m_in;
    ViewerIconButton* m_reset;
};

} // namespace kestrum
