#pragma once

#include "MenuControl.h"

#include <QAbstractButton>
#include <QList>
#include <functional>

class QMenu;

namespace kestrum {

// A pull-down menu of the library toolbar that looks exactly like its label:
// on a floating-control surface, a symbol, a one-line title (cut at the tail),
// room, and a small chevron. A click opens a menu whose entries come fresh
// from the provider, the chosen one checked. Entry texts are plain: "&" is
// shown, never taken for a mnemonic.
class ToolbarMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    using Entry = MenuControl::Entry;
    using Provider = std::function<QList<Entry>()>;

    // `controlWidth` is the width of the control itself (the widget adds
    // room for its shadow).
    ToolbarMenuButton(const QString& symbol, int controlWidth, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    // The tooltip, shown exactly as given.
    void setHelpText(const QString& text);
    void setProvider(Provider provider) { m_provider = std::move(provider); }

    // The menu a click opens now (the caller owns it).
    QMenu* buildMenu(QWidget* parent) const;
    int controlWidth() const { return m_controlWidth; }

    static constexpr int controlHeight = 36;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();

    QString m_symbol;
    QString m_title;
    int m_controlWidth;
    Provider m_provider;
};

} // namespace kestrum
