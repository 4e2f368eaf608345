#pragma once

#include <QWidget>

namespace kestrum {

// A small capsule on a light fill: a symbol and a text on one line, in the
// caption-2 style, medium weight. The text is plain and elided when short of room.
class CardMetadataChip : public QWidget {
    Q_OBJECT
public:
    CardMetadataChip(const QString& text, const QString& symbol, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QString m_symbol;
};

} // namespace kestrum
