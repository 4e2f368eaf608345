#pragma once

#include <QWidget>

namespace kestrum {

// The category badge on a hovered screenshot tile: the category's automatic
// symbol and its display name in white on a dark capsule with a faint white
// outline and a small shadow. The widget leaves room around the capsule for
// the shadow.
class TileCategoryBadge : public QWidget {
    Q_OBJECT
public:
    explicit TileCategoryBadge(QWidget* parent = nullptr);

    void setCategory(const QString& category);
    QString text() const { return m_text; }
    QString symbol() const { return m_symbol; }

    static constexpr int shadowRoom = 3;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QString m_symbol;
};

} // namespace kestrum
