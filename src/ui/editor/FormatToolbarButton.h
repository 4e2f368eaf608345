#pragma once

#include "core/settings/AppLanguage.h"

#include <QAbstractButton>

namespace kestrum {

// A square button of the editor's format toolbar: a symbol, else a short
// label; full strength when active, faint otherwise, with a light wash while
// hovered or active. Its tooltip is the text of `helpKey`.
class FormatToolbarButton : public QAbstractButton {
    Q_OBJECT
public:
    FormatToolbarButton(const QString& symbol, const QString& label, const QString& helpKey, AppLanguage language,
                        QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    bool isHovering() const { return m_hovering; }
    QColor foregroundColor() const;
    QSize sizeHint() const override { return {27, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    QString m_label;
    bool m_active = false;
    bool m_hovering = false;
};

} // namespace kestrum
