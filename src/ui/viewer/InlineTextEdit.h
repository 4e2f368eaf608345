#pragma once

#include <QTextEdit>

namespace kestrum {

// The plain-text area of the inline text-box editor: Return commits,
// Shift-Return starts a new line, Escape cancels. No substitutions or
// spelling help change what is typed; pasted rich text arrives as text.
class InlineTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit InlineTextEdit(QWidget* parent = nullptr);

    // ⌈max(used height + 2, 28)⌉ of the laid-out text.
    qreal measuredHeight() const;

signals:
    void commitRequested();
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kestrum
