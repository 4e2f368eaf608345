#pragma once

#include "MenuControl.h"

#include <QAbstractButton>
#include <QList>
#include <functional>

class QMenu;

namespace kestrum {

// A pull-down control that looks exactly like its label (MenuControl): a
// symbol and one line of text on the floating surface. A click opens a menu
// whose entries come fresh from the provider, the chosen one checked.
// Subclasses decide the size and how the label is set.
class MenuControlButton : public QAbstractButton {
    Q_OBJECT
public:
    using Entry = MenuControl::Entry;
    using Provider = std::function<QList<Entry>()>;

    void setProvider(Provider provider) { m_provider = std::move(provider); }
    // The menu a click opens now (the caller owns it).
    QMenu* buildMenu(QWidget* parent) const;

protected:
    explicit MenuControlButton(const QString& symbol, QWidget* parent);

    // The text is also the accessible name.
    void setLabel(const QString& symbol, const QString& text);
    const QString& labelSymbol() const { return m_symbol; }
    const QString& labelText() const { return m_text; }

    void paintEvent(QPaintEvent* event) override;

private:
    void open();

    QString m_symbol;
    QString m_text;
    Provider m_provider;
};

} // namespace kestrum
