#pragma once

#include <QList>
#include <QSizeF>
#include <QVariantAnimation>
#include <QWidget>

namespace kestrum {

// The title zone of the library window, inside its client area (a window
// manager's title bar cannot hold our widgets): a row of leading slots laid
// side by side from the left, each at the size it prefers, and under it a
// strip as wide as the window. Slots are laid out at their preferred sizes
// when layoutNow() runs (or the area is resized); a width change may be
// animated, easing out.
class LibraryTitlebarArea : public QWidget {
    Q_OBJECT
public:
    explicit LibraryTitlebarArea(QWidget* parent = nullptr);

    static constexpr int minimumZoneHeight = 28;

    // Adds a slot after the existing ones; returns its index.
    int addLeading(QWidget* view, const QSizeF& preferred);
    QSizeF leadingPreferredSize(int index) const;
    void setLeadingPreferredSize(int index, const QSizeF& size);
    QWidget* leadingView(int index) const;

    void setBottom(QWidget* view, const QSizeF& preferred);
    QWidget* bottomView() const { return m_bottom; }
    QSizeF bottomPreferredSize() const { return m_bottomPreferred; }
    void setBottomPreferredSize(const QSizeF& size);

    // Width changes of leading slots between these calls animate.
    void beginAnimation(int durationMs);
    void endAnimation();

    // Height of the leading row: its tallest slot, at least 28.
    int zoneHeight() const;
    void layoutNow();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Slot {
        QWidget* view;
        QSizeF preferred;
        qreal shownWidth; // differs from preferred.width() while animating
        QVariantAnimation* animation;
    };

    QList<Slot> m_leading;
    QWidget* m_bottom = nullptr;
    QSizeF m_bottomPreferred;
    int m_animationMs = 0;
};

} // namespace kestrum
