#pragma once

#include <QWidget>

class QTimer;

namespace kestrum {

// The confirmation in the middle of the viewer after a save: a green check
// and "saved", or a warning sign and the failure text. Hides itself 1.5 s
// after it was shown.
class ViewerToast : public QWidget {
    Q_OBJECT
public:
    static constexpr int visibleMs = 1500;

    explicit ViewerToast(QWidget* parent = nullptr);

    void showMessage(const QString& text, bool failure);
    QString text() const { return m_text; }
    bool isFailure() const { return m_failure; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_failure = false;
    QTimer* m_hide;
};

} // namespace kestrum
