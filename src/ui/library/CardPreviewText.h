#pragma once

#include "ClickTracker.h"

#include <QTextDocument>
#include <QWidget>
#include <memory>
#include <vector>

namespace kestrum {

// A card's Markdown preview: the text rendered by the card variant of the
// Markdown renderer, wrapped to the width and cut after a number of lines,
// the last one ending in "…". It is as high as the lines it shows (never
// squeezed), draws in the palette's text colour, and reports a click anywhere
// on it.
class CardPreviewText : public QWidget {
    Q_OBJECT
public:
    explicit CardPreviewText(int maxLines, QWidget* parent = nullptr);
    ~CardPreviewText() override;

    void setMarkdown(const QString& text, int baseSize);
    QString markdown() const { return m_text; }
    int baseSize() const { return m_baseSize; }
    int maxLines() const { return m_maxLines; }
    // Also shows no line that would reach below this height (0: no limit),
    // so a preview held to a fixed height ends in "…" rather than a cut line.
    void setMaxHeight(int height);

    // What is drawn at a width: the plain text of the (possibly cut) document
    // and the number of lines it takes.
    QString shownText(int width) const;
    int shownLineCount(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Laid;
    // The lines at a width and their height.
    Laid& laidOut(int width) const;
    // The same, with the cut text that is drawn made.
    const Laid& withCut(int width) const;
    void render();

    QString m_text;
    int m_baseSize = 13;
    int m_maxLines;
    int m_maxHeight = 0;
    mutable QTextDocument m_document;
    // The last few widths laid out, the latest first.
    static constexpr size_t kLaidWidths = 4;
    mutable std::vector<std::unique_ptr<Laid>> m_cache;
    ClickTracker m_click;
};

} // namespace kestrum
