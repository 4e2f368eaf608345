#pragma once

#include "ColoredSidebarRow.h"

namespace kestrum {

// A tag row: the tag as a "#name" chip in its colour, the colour dot (the
// colour popover) and the count.
class TagRowView : public ColoredSidebarRow {
    Q_OBJECT
public:
    TagRowView(const QString& tag, const QString& colorHex, AppLanguage language, QWidget* parent = nullptr);

    QColor tagColor() const;

protected:
    SidebarColorPopover::Kind popoverKind() const override { return SidebarColorPopover::Kind::tag; }
    SidebarColorPopover::Texts popoverTexts() const override
    {
        return {text("sidebarTagColor"), text("sidebarResetTagColor")};
    }
    QString dotToolTip() const override { return text("sidebarChooseTagColor"); }
    QString renameTitle() const override;
    QString deleteKey() const override { return QStringLiteral("deleteTag"); }
    void paintContent(QPainter& painter, const QRectF& area) override;
};

} // namespace kestrum
