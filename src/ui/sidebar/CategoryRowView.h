#pragma once

#include "SidebarColorPopover.h"
#include "SidebarEntryRow.h"

namespace kestrum {

// A category row: the category's symbol and display name, its colour dot
// (the colour popover) and count. Its menu also chooses the category's
// symbol, which the row writes itself.
class CategoryRowView : public SidebarEntryRow {
    Q_OBJECT
public:
    CategoryRowView(const QString& category, const QString& colorHex, AppLanguage language, QWidget* parent = nullptr);

    QString currentHex() const { return m_hex; }
    void setColorHex(const QString& hex);
    SidebarColorPopover* colorPopover() const { return m_popover; }
    void openColorPopover() override;

signals:
    void colorChanged(const QString& hex);
    void colorReset();

protected:
    bool hasColorDot() const override { return true; }
    QColor dotColor() const override;
    QString dotToolTip() const override { return text("sidebarChooseCategoryColor"); }
    QString renameTitle() const override;
    QString renameSeed() const override;
    QString deleteKey() const override { return QStringLiteral("deleteCategory"); }
    void addMenuItems(QMenu* menu) override;
    void paintContent(QPainter& painter, const QRectF& area) override;

private:
    QString m_hex;
    QPointer<SidebarColorPopover> m_popover;
};

} // namespace kestrum
