#pragma once

#include "core/sidebar/HotkeyHint.h"

#include <QFont>
#include <QWidget>

namespace kestrum {

// A hint sentence in which every hot-key combination is drawn as key caps
// joined by a bold "+". Text is plain; lines wrap at word boundaries and are
// centred.
class HotkeyHintView : public QWidget {
    Q_OBJECT
public:
    explicit HotkeyHintView(const QFont& textFont, QWidget* parent = nullptr);

    void setHint(const QString& hint);
    QString hint() const { return m_hint; }
    const QList<HintSegment>& segments() const { return m_segments; }
    // The cap texts in order, for tests and accessibility.
    QStringList caps() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Item {
        enum class Kind { word, plus, cap } kind;
        QString text;
        qreal width = 0;
        qreal gapBefore = 0;
    };
    struct Line {
        QList<Item> items;
        qreal width = 0;
    };
    QList<Line> layoutLines(qreal width) const;
    qreal lineHeight() const;

    QFont m_font;
    QFont m_bold;
    QString m_hint;
    QList<HintSegment> m_segments;
    QList<Item> m_items;
};

} // namespace kestrum
