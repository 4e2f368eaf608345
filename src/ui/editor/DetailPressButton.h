#pragma once

#include <QAbstractButton>

namespace kestrum {

class PressAnimation;

// The editor's outlined accent buttons (add prompt, generate, translate, the
// target language): a symbol or a busy mark and a caption in the accent,
// outlined by a rounded rectangle; while pressed a light wash of the press
// colour and a slight shrink, eased over 80 ms.
class DetailPressButton : public QAbstractButton {
    Q_OBJECT
public:
    DetailPressButton(const QString& symbol, const QString& title, int height, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSymbol(const QString& symbol);
    // A trailing symbol after the title (the menu chevron).
    void setTrailingSymbol(const QString& symbol);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QString title() const { return m_title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_title;
    QString m_trailing;
    int m_height;
    bool m_busy = false;
    PressAnimation* m_press;
};

} // namespace kestrum
