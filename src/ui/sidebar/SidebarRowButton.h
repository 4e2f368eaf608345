#pragma once

#include "core/library/LibrarySelection.h"
#include "core/settings/AppLanguage.h"

#include <QAbstractButton>
#include <optional>

namespace kestrum {

// A selectable row of the sidebar's library and types groups: symbol,
// title and a count badge (always shown, 0 included), on the active fill
// while selected and the hover fill under the pointer.
class SidebarRowButton : public QAbstractButton {
    Q_OBJECT
public:
    SidebarRowButton(const LibrarySelection& value, const QString& symbol, QWidget* parent = nullptr);

    const LibrarySelection& value() const { return m_value; }
    // No count: not known yet. The count is written as `language` writes numbers.
    void setState(const QString& title, std::optional<qint64> count, bool selected, AppLanguage language);
    std::optional<qint64> count() const { return m_count; }
    QString countText() const;
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    LibrarySelection m_value;
    QString m_symbol;
    std::optional<qint64> m_count = 0;
    bool m_selected = false;
    bool m_hovered = false;
    AppLanguage m_language = AppLanguage::en;
};

} // namespace kestrum
