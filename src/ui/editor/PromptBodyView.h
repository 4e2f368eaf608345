#pragma once

#include <QTextBrowser>

namespace kestrum {

// A prompt's text, read-only and selectable: rendered Markdown at 13 px or
// the plain source in the monospaced font. Nothing in it becomes a link or
// loads a resource.
class PromptBodyView : public QTextBrowser {
    Q_OBJECT
public:
    explicit PromptBodyView(QWidget* parent = nullptr);

    void showText(const QString& markdown, bool raw, qreal baseSize = 13);
    bool isRaw() const { return m_raw; }
    // Grows with its text up to `maximum`, for bodies inside a scrolled column.
    void fitHeightToText(int minimum, int maximum);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refit();

    bool m_raw = false;
    int m_fitMinimum = -1;
    int m_fitMaximum = -1;
};

} // namespace kestrum
