#pragma once

#include "core/library/CardTagOrder.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

namespace kestrum {

class TagChip;

// A card's tag chips on one line. The compact cards show the first two; the
// comfortable ones show as many as fit the row's width (recomputed when it
// changes), measured with the small system font. The active tag comes first
// and is drawn active. Chips keep their natural width.
class CardTagRow : public QWidget {
    Q_OBJECT
public:
    enum class Mode { firstTwo, fitting };
    // name -> colour text (six hex digits; empty: none).
    using ColorOf = std::function<QString(const QString& name)>;

    explicit CardTagRow(Mode mode, QWidget* parent = nullptr);

    void setTags(const CardTagOrder& order, ColorOf colorOf);
    void setOnTagSelected(std::function<void(const QString&)> handler) { m_onSelected = std::move(handler); }
    // Colours are read again (after the user changed one).
    void refreshColors();

    // The chips shown now, in order.
    QList<TagChip*> chips() const { return m_chips; }

    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The chip's colour: the tag's own when it parses, else the accent.
    static QColor chipColor(const QString& hex);
    // Extra width of a chip beyond its name (used by the fitting rule).
    static constexpr int fittingHeight = 28;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QStringList namesToShow() const;
    void placeChips();

    Mode m_mode;
    CardTagOrder m_order;
    ColorOf m_colorOf;
    std::function<void(const QString&)> m_onSelected;
    QList<TagChip*> m_chips;
    QStringList m_shown;
};

} // namespace kestrum
