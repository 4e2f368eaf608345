#pragma once

#include "CardPressButton.h"
#include "core/library/ClickFeedback.h"

#include <functional>

namespace kestrum {

// The outlined copy button with a title: "doc.on.doc" and the title in the
// accent on a light accent wash; for 1.5 s after a click a check mark and the
// title in white on the accent, with the tooltip "✓". Used by the prompt
// cards and the prompt editor.
//
// The action tells whether the copy succeeded; a failed copy shows a failure
// mark on red for the rest of the feedback instead of the check mark.
class CardGhostCopyButton : public CardPressButton {
    Q_OBJECT
public:
    using Action = std::function<bool()>;

    static constexpr int buttonHeight = 32;

    explicit CardGhostCopyButton(const QString& title, QWidget* parent = nullptr);

    void setAction(Action action) { m_action = std::move(action); }
    void setTitle(const QString& title);
    QString title() const { return m_title; }

    bool justCopied() const { return m_feedback.isOn(); }
    bool isShowingFailure() const { return m_feedback.isOn() && m_failed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QColor pressColor() const override;
    QPainterPath shapePath() const override;
    void paintLabel(QPainter& painter) override;

private:
    void onClicked();
    void updateToolTip();

    QString m_title;
    Action m_action;
    ClickFeedback m_feedback;
    bool m_failed = false;
};

} // namespace kestrum
