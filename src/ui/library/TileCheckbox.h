#pragma once

#include <QAbstractButton>

namespace kestrum {

// The round pick box of a screenshot tile: a light disc with a thin outline,
// and a check mark while the screenshot is picked.
class TileCheckbox : public QAbstractButton {
    Q_OBJECT
public:
    explicit TileCheckbox(QWidget* parent = nullptr);

    void setPicked(bool picked);
    bool isPicked() const { return m_picked; }

    static constexpr int side = 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_picked = false;
};

} // namespace kestrum
