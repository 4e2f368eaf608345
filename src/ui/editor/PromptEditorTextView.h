#pragma once

#include <QTextEdit>

namespace kestrum {

// The editor's text view: Return (with or without Shift) starts exactly one
// new line, and only plain text goes in or out through the clipboard, so no
// HTML ever reaches the document.
class PromptEditorTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit PromptEditorTextView(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
};

} // namespace kestrum
