#pragma once

#include "ClickTracker.h"

#include <QWidget>

namespace kestrum {

class BusyIndicator;
class CardPreviewText;
class ElidedLabel;

// Where a text card shows its preview: a spinner while the text loads, the
// rendered preview once it has arrived, or a quiet "unavailable" line when
// the text file is missing or unreadable (so a failure never looks like an
// endless load). A click anywhere on the area, its empty part included,
// reports clicked().
class CardPreviewArea : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, text, unavailable };

    // `fixedHeight` > 0 holds the area at exactly that height (the compact
    // text-with-photo card); `loadingMinHeight` is the height while loading.
    CardPreviewArea(int maxLines, int fixedHeight, int loadingMinHeight, QWidget* parent = nullptr);

    void showLoading();
    void showText(const QString& markdown, int baseSize);
    void showUnavailable(const QString& message);

    State state() const { return m_state; }
    CardPreviewText* preview() const { return m_preview; }
    BusyIndicator* spinner() const { return m_spinner; }
    ElidedLabel* unavailableLabel() const { return m_unavailable; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();
    void setState(State state);

    State m_state = State::loading;
    int m_fixedHeight;
    int m_loadingMinHeight;
    CardPreviewText* m_preview;
    BusyIndicator* m_spinner;
    ElidedLabel* m_unavailable;
    ClickTracker m_click;
};

} // namespace kestrum
