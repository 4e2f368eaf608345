#pragma once

#include "SidebarColorPopover.h"
#include "SidebarEntryRow.h"

#include <QPointer>

namespace kestrum {

// A sidebar row with a colour of its own (categories and tags): keeps the
// colour, draws its dot faint while it has none, and opens the colour popover
// from the dot.
class ColoredSidebarRow : public SidebarEntryRow {
    Q_OBJECT
public:
    ColoredSidebarRow(const QString& name, const QString& colorHex, AppLanguage language, QWidget* parent = nullptr);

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
    // The colour when one is set (the dot is faint otherwise).
    QColor chosenColor() const;
    virtual SidebarColorPopover::Kind popoverKind() const = 0;
    virtual SidebarColorPopover::Texts popoverTexts() const = 0;

private:
    QString m_hex;
    QPointer<SidebarColorPopover> m_popover;
};

} // namespace kestrum
