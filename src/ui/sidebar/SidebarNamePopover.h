#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrum {

// The small popover of the sidebar that asks for a name: a title, the
// field, Cancel and a confirm button. Confirm (or Return) trims spaces and
// tabs and reports a name that is not empty and differs from the seeded text
// (confirming an untouched field changes nothing); either way it closes.
// A click outside closes it too.
class SidebarNamePopover : public QFrame {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString placeholder;
        QString cancel;
        QString confirm;
    };
    // `confirmNeedsText`: the confirm button is disabled while the trimmed
    // field is empty.
    SidebarNamePopover(const Texts& texts, const QString& seed, bool confirmNeedsText, QWidget* parent = nullptr);

    void popup(QWidget* anchor);
    void submit();

    QLabel* title() const { return m_title; }
    QLineEdit* field() const { return m_field; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void submitted(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_seed;
    bool m_needsText = false;
    QLabel* m_title = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace kestrum
