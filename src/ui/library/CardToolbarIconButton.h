#pragma once

#include "CardPressButton.h"
#include "core/library/ClickFeedback.h"

#include <functional>
#include <optional>

namespace kestrum {

// The small round icon button of the text cards (copy, favourite, archive,
// delete): a 28-pixel disc whose glyph turns `activeColor` while active, whose
// background follows the pointer, and which, when it has a feedback symbol,
// shows that symbol in white on the accent for 1.5 s after a click.
//
// The action tells whether it succeeded. A failed action (a copy without the
// prompt's text) turns the running feedback into a failure mark, so a
// failure never looks like success. Without an action a click still shows
// the feedback and does nothing else.
class CardToolbarIconButton : public CardPressButton {
    Q_OBJECT
public:
    using Action = std::function<bool()>;

    struct Options {
        QString symbol;
        bool isActive = false;
        QColor activeColor = Qt::black;
        QString helpText;
        std::optional<QString> feedbackSymbol;
        QColor defaultBg;
        QColor hoverBg;
    };

    static constexpr int side = 28;

    explicit CardToolbarIconButton(const Options& options, QWidget* parent = nullptr);

    void setAction(Action action) { m_action = std::move(action); }
    // An action that cannot fail.
    void setPlainAction(std::function<void()> action);

    void setSymbol(const QString& symbol);
    void setActive(bool active);
    void setHelpText(const QString& text);

    bool isShowingFeedback() const { return m_feedback.isOn(); }
    bool isShowingFailure() const { return m_feedback.isOn() && m_failed; }
    // The glyph and background drawn now.
    QString shownSymbol() const;
    QColor effectiveBackground() const;
    QColor glyphColor() const;

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    QColor pressColor() const override { return effectiveBackground(); }
    QPainterPath shapePath() const override;
    void paintLabel(QPainter& painter) override;

private:
    void onClicked();
    void showHelpText();

    Options m_options;
    Action m_action;
    ClickFeedback m_feedback;
    bool m_failed = false;
};

} // namespace kestrum
