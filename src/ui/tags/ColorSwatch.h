#pragma once

#include <QAbstractButton>

namespace kestrum {

// One preset of a colour picker: a 22-pixel disc in the colour, with a
// white check mark while it is the chosen colour.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatch(const QString& hex, QWidget* parent = nullptr);

    QString hex() const { return m_hex; }
    bool isMarked() const { return m_marked; }
    void setMarked(bool marked);

    QSize sizeHint() const override { return QSize(22, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hex;
    bool m_marked = false;
};

} // namespace kestrum
