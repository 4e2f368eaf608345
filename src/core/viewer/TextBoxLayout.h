#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>

class QPainter;
class QPaintDevice;

namespace kestrum {

// A text box's text laid out at its width: a new line at every line break of
// the text, wrapped at word boundaries (or anywhere inside a word longer than
// the line), top-left aligned, never cut vertically. Built for one paint device, whose resolution sets the font's
// pixel size.
class TextBoxLayout {
public:
    TextBoxLayout(const QString& text, const QFont& font, qreal width, QPaintDevice* device = nullptr);

    // Width as given; height of all lines (at least one line high).
    QSizeF size() const { return m_size; }
    qsizetype lineCount() const;
    void draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const;

private:
    std::unique_ptr<QTextLayout> m_layout;
    QSizeF m_size;
};

} // namespace kestrum
