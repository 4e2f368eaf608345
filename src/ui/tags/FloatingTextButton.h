#pragma once

#include <QAbstractButton>

namespace kestrum {

// A plain text button on the floating surface, 36 high with 14 of padding
// (the tags window's Close and Clear all). The text is also its tooltip.
class FloatingTextButton : public QAbstractButton {
    Q_OBJECT
public:
    FloatingTextButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kestrum
