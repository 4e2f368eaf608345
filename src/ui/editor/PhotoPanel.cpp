/*
 * Shows one picture in one of three states, which decide what is painted and which mouse actions
 * respond. setLoading() and setImage() are the two ways to change the state; each also sets the
 * busy mark and requests a repaint. The panel does no downloading or opening itself but emits a
 * signal for the owner to act on.
 */
#include "PhotoPanel.h"

#include "core/l10n/KestrumTheme.h"
#include "ui/library/BusyIndicator.h"
#include "ui/library/PlainText.h"
#include "ui/theme/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kestrum {

PhotoPanel::PhotoPanel(const QString& downloadTitle, QWidget* parent)
    : QWidget(parent), m_downloadTitle(downloadTitle), m_busy(new BusyIndicator(28, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(200, 200);
}

void PhotoPanel::setLoading()
{
    m_state = State::loading;
    // Dropping the old picture makes image() and pictureRect() empty during the load too.
    m_image = QImage();
    m_busy->show();
    update();
}

void PhotoPanel::setImage(const QImage& image)
{
    m_image = image;
    // Neither outcome is the loading state, so the busy mark is hidden here even when no picture
    // came.
    m_state = image.isNull() ? State::unavailable : State::shown;
    m_busy->setVisible(m_state == State::loading);
    update();
}

QRectF PhotoPanel::pictureRect() const
{
    if (m_image.isNull())
        return {};
    // Leaves 8 px on each side, then scales up or down to fit. In a 216 by 216 panel the room is
    // 200 by 200; a 400 by 200 image becomes 200 by 100 and, centred at (108, 108), starts at (8,
    // 58).
    const QRectF room = QRectF(rect()).adjusted(8, 8, -8, -8);
    QSizeF size = QSizeF(m_image.size());
    size.scale(room.size(), Qt::KeepAspectRatio);
    return QRectF(room.center().x() - size.width() / 2, room.center().y() - size.height() / 2, size.width(),
                  size.height());
}

void PhotoPanel::resizeEvent(QResizeEvent*)
{
    // The busy mark is in no layout, so it is centred by hand on each resize.
    const QSize hint = m_busy->sizeHint();
    m_busy->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

void PhotoPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(frame, KestrumTheme::photoBackground());
    painter.save();
    // Keeps the picture and its shadow inside the rounded corners; the restore below lifts the
    // clip before the outline is drawn.
    painter.setClipPath(frame);
    if (m_state == State::shown) {
        const QRectF target = pictureRect();
        // The three rectangles reach 3, 2 and 1 px past the sides and 4, 3 and 2 px past the
        // bottom. They overlap, so the faint black adds up towards the picture.
        for (int i = 3; i >= 1; --i) // a soft shadow below the picture
            painter.fillRect(target.translated(0, 1).adjusted(-i, -i + 1, i, i), QColor(0, 0, 0, 8));
        painter.drawImage(target, m_image);
    } else if (m_state == State::unavailable) {
        QColor mark = KestrumTheme::primary(palette());
        mark.setAlphaF(0.3);
        SymbolIcon::paint(painter, QRectF(width() / 2.0 - 20, height() / 2.0 - 20, 40, 40),
                          QStringLiteral("photo"), mark);
    }
    painter.restore();
    QColor outline = KestrumTheme::primary(palette());
    outline.setAlphaF(0.15);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(frame);
}

void PhotoPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_state == State::shown && event->button() == Qt::LeftButton)
        emit openRequested();
}

void PhotoPanel::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_state != State::shown)
        return;
    QMenu menu(this);
    QColor color = KestrumTheme::primary(palette());
    menu.addAction(SymbolIcon::icon(QStringLiteral("arrow.down.circle"), color), PlainText::menuEntry(m_downloadTitle),
                   this, &PhotoPanel::downloadRequested);
    // Blocks until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

} // namespace kestrum
