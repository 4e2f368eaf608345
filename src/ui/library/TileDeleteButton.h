#pragma once

#include <QAbstractButton>

namespace kestrum {

// The round delete button of a screenshot tile: a black "trash" on a light
// disc with a thin outline.
class TileDeleteButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TileDeleteButton(QWidget* parent = nullptr);

    static constexpr int side = 24;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kestrum
