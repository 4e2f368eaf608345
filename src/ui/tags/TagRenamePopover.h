#pragma once

#include "core/settings/AppLanguage.h"

#include <QFrame>

class QLineEdit;
class QPushButton;

namespace kestrum {

// The small rename popover of a tag badge: a title, the name field and
// Cancel / Rename. Return or Rename submits a trimmed name that is not
// empty and not the current one; either way the popover closes. A click
// outside closes it too.
class TagRenamePopover : public QFrame {
    Q_OBJECT
public:
    TagRenamePopover(const QString& currentName, AppLanguage language, QWidget* parent = nullptr);

    void popup(const QPoint& globalPos);
    void submit();

    QLineEdit* field() const { return m_field; }
    QPushButton* renameButton() const { return m_rename; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void submitted(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateButton();

    QString m_current;
    QLineEdit* m_field = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_rename = nullptr;
};

} // namespace kestrum
