#pragma once

#include <QWidget>

namespace kestrum {

// The application's mark at any size: square, centred in the space it gets.
class KestrumLogo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool showBackground READ showBackground WRITE setShowBackground)
public:
    explicit KestrumLogo(bool showBackground = false, QWidget* parent = nullptr);

    bool showBackground() const { return m_showBackground; }
    void setShowBackground(bool show);

    // The square the mark is drawn in.
    QRectF logoRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showBackground;
};

} // namespace kestrum
