#pragma once

#include "SidebarColorPopover.h"
#include "SidebarEntryRow.h"

namespace kestrum {

// A tag row: the tag as a "#name" chip in its colour, the colour dot (the
// colour popover) and the count.
class TagRowView : public SidebarEntryRow {
    Q_OBJECT
public:
    TagRowView(const QString& tag, const QString& colorHex, AppLanguage language, QWidget* parent = nullptr);

    QString currentHex() const { return m_hex; }
    void setColorHex(const QString& hex);
    QColor tagColor() const;
    SidebarColorPopover* colorPopover() const { return m_popover; }
    void openColorPopover() override;

signals:
    void colorChanged(const QString& hex);
    void colorReset();

protected:
    bool hasColorDot() const override { return true; }
    QColor dotColor() const override;
    QString dotToolTip() const override { return text("sidebarChooseTagColor"); }
    QString renameTitle() const override;
    QString deleteKey() const override { return QStringLiteral("deleteTag"); }
    void paintContent(QPainter& painter, const QRectF& area) override;

private:
    QString m_hex;
    QPointer<SidebarColorPopover> m_popover;
};

} // namespace kestrum
