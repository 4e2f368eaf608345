#pragma once

#include <QColor>
#include <QWidget>

namespace kestrum {

// One bar of a breakdown: symbol, label, a bar scaled against the section's
// maximum (never shorter than 8), the count and the share of all prompts.
class StatBarRow : public QWidget {
    Q_OBJECT
public:
    StatBarRow(const QString& icon, const QString& label, qint64 count, qint64 maxCount, QString percentText,
        const QColor& color, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    qint64 count() const { return m_count; }
    QString percentText() const { return m_percent; }
    // The track and the fill as drawn at the current width.
    QRectF trackRect() const;
    double fillLength() const;
    // Where the count is written: never narrower than its text.
    QRectF countRect() const;
    QString countText() const { return m_countText; }

    QSize sizeHint() const override { return {360, 26}; }
    QSize minimumSizeHint() const override { return {240, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal countWidth() const;

    QString m_icon;
    QString m_label;
    qint64 m_count;
    qint64 m_maxCount;
    QString m_countText;
    QString m_percent;
    QColor m_color;
};

} // namespace kestrum
