#pragma once

#include "core/shell/ToastMessage.h"

#include <QWidget>

class QLabel;

namespace kestrum {

// The toast: a frameless dark rounded panel with a symbol and one message
// (plain text, shown whole: the panel grows with a long message). It never takes the keyboard focus, so
// the application the user works in keeps its focus and selection.
class CaptureToastPanel : public QWidget {
    Q_OBJECT
    // Where the panel is, moved without asking the X server for frame
    // margins at every step of a slide (it has no frame).
    Q_PROPERTY(QPoint place READ place WRITE setPlace)
public:
    explicit CaptureToastPanel(const ToastMessage& message, QWidget* parent = nullptr);

    QString messageText() const;
    const ToastMessage& message() const { return m_message; }

    // The height of `text` set in the toast's font, 312 wide.
    static int measureTextHeight(const QString& text);
    static QColor tintColor(ToastTint tint);

    QPoint place() const { return geometry().topLeft(); }
    void setPlace(const QPoint& place) { setGeometry(QRect(place, size())); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToastMessage m_message;
    QLabel* m_text = nullptr;
};

} // namespace kestrum
