#pragma once

#include "PromptEditorTextView.h"
#include "core/markdown/MarkdownStyle.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace kestrum {

// The handle on the editor's text view through which the format toolbar, the
// translation and the template change the text, and which keeps the Markdown
// in step with what is shown. A text that was loaded and not edited since is
// given back exactly as it was loaded.
class MarkdownEditorController : public QObject {
    Q_OBJECT
public:
    static constexpr qreal baseSize = 13;

    MarkdownEditorController(PromptEditorTextView* textView, const MarkdownStyle& style, QObject* parent = nullptr);

    PromptEditorTextView* textView() const { return m_textView; }

    // The whole content as Markdown.
    QString markdown() const;
    // Renders `markdown` as the whole content (an outside change).
    void replaceAll(const QString& markdown);
    // An update of the bound text: ignored while the view has the keyboard
    // focus or when it already shows that text.
    void updateFromBinding(const QString& markdown);

    void toggleBold();
    void toggleItalic();
    void toggleStrikethrough();
    void applyHeading(int level);

signals:
    // After every change of the content, with its Markdown.
    void markdownChanged(const QString& markdown);

private:
    void focusView();
    void contentChanged();

    QPointer<PromptEditorTextView> m_textView;
    MarkdownStyle m_style;
    QString m_loaded;
    bool m_loading = false;
};

} // namespace kestrum
