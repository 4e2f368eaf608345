#pragma once

#include "ColoredSidebarRow.h"

namespace kestrum {

// A category row: the category's symbol and display name, its colour dot
// (the colour popover) and count. Its menu also chooses the category's
// symbol, which the row writes itself.
class CategoryRowView : public ColoredSidebarRow {
    Q_OBJECT
public:
    CategoryRowView(const QString& category, const QString& colorHex, AppLanguage language, QWidget* parent = nullptr);

protected:
    SidebarColorPopover::Kind popoverKind() const override { return SidebarColorPopover::Kind::category; }
    SidebarColorPopover::Texts popoverTexts() const override
    {
        return {text("sidebarCategoryColors"), text("resetColor")};
    }
    QString dotToolTip() const override { return text("sidebarChooseCategoryColor"); }
    QString renameTitle() const override;
    QString renameSeed() const override;
    QString deleteKey() const override { return QStringLiteral("deleteCategory"); }
    void addMenuItems(QMenu* menu) override;
    void paintContent(QPainter& painter, const QRectF& area) override;
};

} // namespace kestrum
