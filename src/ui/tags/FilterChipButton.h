#pragma once

#include "ui/library/MenuControl.h"

#include <QAbstractButton>
#include <QList>
#include <functional>

class QMenu;

namespace kestrum {

// A menu of the tags window's filter row: on the floating surface, a symbol,
// the chip text (one line, cut at the tail), room and a chevron. It grows
// with the row. A click opens a menu built fresh from the provider, the
// choice in force checked; entry texts are shown as plain text.
class FilterChipButton : public QAbstractButton {
    Q_OBJECT
public:
    using Entry = MenuControl::Entry;
    using Provider = std::function<QList<Entry>()>;

    explicit FilterChipButton(QWidget* parent = nullptr);

    void setChip(const QString& symbol, const QString& text);
    QString symbol() const { return m_symbol; }
    QString chipText() const { return m_text; }
    void setProvider(Provider provider) { m_provider = std::move(provider); }
    // The menu a click opens now (the caller owns it).
    QMenu* buildMenu(QWidget* parent) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();

    QString m_symbol;
    QString m_text;
    Provider m_provider;
};

} // namespace kestrum
