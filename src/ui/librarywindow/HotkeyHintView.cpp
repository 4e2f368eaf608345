/*
 * Turns a hint into measured items (words, key caps and plus signs), breaks them into lines and
 * paints these. setHint parses and measures once per new hint; the widths stay valid because both
 * fonts are set only in the constructor. layoutLines serves heightForWidth as well as paintEvent,
 * so the height asked for matches the lines drawn at that width.
 */
#include "HotkeyHintView.h"

#include "core/l10n/KestrumTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace kestrum {
namespace {

constexpr qreal gap = 4;
constexpr qreal capPadX = 6;
constexpr qreal capPadY = 2;

} // namespace

HotkeyHintView::HotkeyHintView(const QFont& textFont, QWidget* parent)
    : QWidget(parent)
    , m_font(textFont)
    , m_bold(textFont)
{
    m_bold.setBold(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HotkeyHintView::setHint(const QString& hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    m_segments = HotkeyHint::parse(hint);
    setAccessibleName(hint);
    m_items.clear();
    const QFontMetricsF plain(m_font);
    const QFontMetricsF bold(m_bold);
    for (const HintSegment& segment : std::as_const(m_segments)) {
        // Each match is a word with the spaces after it: "Hold down " becomes "Hold " and "down ".
        // The spaces count in the measured width, so they also count when a line is broken.
        if (segment.kind == HintSegment::Kind::text) {
            // Words keep their own spaces: no extra gap inside the text.
            static const QRegularExpression words(QStringLiteral(R"(\S*\s*|\s+)"));
            bool first = true;
            auto it = words.globalMatch(segment.text);
            while (it.hasNext()) {
                const QString word = it.next().captured();
                // The pattern also matches nothing at the end of the text; front() below needs at
                // least one character.
                if (word.isEmpty())
                    continue;
                // Punctuation right after a key cap sits close to it.
                const qreal before = !first ? 0 : word.front().isPunct() ? 1 : gap;
                m_items.append({Item::Kind::word, word, plain.horizontalAdvance(word), before});
                first = false;
            }
            continue;
        }
        for (qsizetype i = 0; i < segment.keys.size(); ++i) {
            // Three keys give cap, plus, cap, plus, cap: a plus always has a cap on both sides,
            // which layoutLines relies on.
            if (i > 0)
                m_items.append({Item::Kind::plus, QStringLiteral("+"), bold.horizontalAdvance(u'+'), gap});
            m_items.append({Item::Kind::cap, segment.keys[i],
                            bold.horizontalAdvance(segment.keys[i]) + 2 * capPadX, gap});
        }
    }
    // sizeHint adds up every gap, so one before the first item would make the hint too wide.
    if (!m_items.isEmpty())
        m_items.first().gapBefore = 0;
    updateGeometry();
    update();
}

QStringList HotkeyHintView::caps() const
{
    QStringList out;
    for (const Item& item : m_items) {
        if (item.kind == Item::Kind::cap)
            out.append(item.text);
    }
    return out;
}

// The taller of plain text and a padded cap, plus 4 between lines. If both fonts are 16 high:
// max(16, 16 + 2 * 2) + 4 = 24.
qreal HotkeyHintView::lineHeight() const
{
    return std::max(QFontMetricsF(m_font).height(), QFontMetricsF(m_bold).height() + 2 * capPadY) + 4;
}

// Fills each line until the next item no longer fits. At a width of 100, a line of 60 followed by
// a gap of 4 and an item of 40 needs 104, so the item starts a new line.
QList<HotkeyHintView::Line> HotkeyHintView::layoutLines(qreal width) const
{
    QList<Line> lines;
    Line current;
    for (const Item& item : m_items) {
        const qreal needed = current.items.isEmpty() ? item.width : current.width + item.gapBefore + item.width;
        // No break before or after a plus, so a key combination stays whole even if it runs past
        // the width. An item wider than the whole line is not split either.
        if (!current.items.isEmpty() && needed > width && item.kind != Item::Kind::plus
            && current.items.last().kind != Item::Kind::plus) {
            lines.append(current);
            current = {};
        }
        // The gap is dropped at the start of a line; paintEvent skips it there too, and the
        // centring depends on both agreeing.
        if (current.items.isEmpty()) {
            current.items.append(item);
            current.width = item.width;
        } else {
            current.items.append(item);
            current.width += item.gapBefore + item.width;
        }
    }
    if (!current.items.isEmpty())
        lines.append(current);
    return lines;
}

int HotkeyHintView::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // An empty hint still takes the height of one line.
    const qsizetype lines = std::max<qsizetype>(1, layoutLines(width - m.left() - m.right()).size());
    return int(std::ceil(lines * lineHeight())) + m.top() + m.bottom();
}

QSize HotkeyHintView::sizeHint() const
{
    qreal total = 0;
    for (const Item& item : m_items)
        total += item.gapBefore + item.width;
    const QMargins m = contentsMargins();
    // A hint up to 560 wide asks for one line; one of 700 asks for 560 and wraps. The margins
    // added here are taken off again in heightForWidth.
    const int w = int(std::ceil(std::min<qreal>(total, 560))) + m.left() + m.right();
    return {w, heightForWidth(w)};
}

QSize HotkeyHintView::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {0, int(std::ceil(lineHeight())) + m.top() + m.bottom()};
}

void HotkeyHintView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal lh = lineHeight();
    const QRect area = contentsRect();
    qreal y = area.top();
    for (const Line& line : layoutLines(area.width())) {
        // A line wider than the area starts at its left edge instead of being shifted out on both
        // sides.
        qreal x = area.left() + std::max<qreal>(0, (area.width() - line.width) / 2);
        bool first = true;
        for (const Item& item : line.items) {
            if (!first)
                x += item.gapBefore;
            first = false;
            const QRectF box(x, y, item.width, lh);
            switch (item.kind) {
            case Item::Kind::word:
                p.setFont(m_font);
                p.setPen(Qt::black);
                p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, item.text);
                break;
            case Item::Kind::plus:
                p.setFont(m_bold);
                p.setPen(Qt::black);
                p.drawText(box, Qt::AlignCenter, item.text);
                break;
            case Item::Kind::cap: {
                const qreal h = QFontMetricsF(m_bold).height() + 2 * capPadY;
                // The half-pixel shift and the size less one keep the one-pixel border on whole
                // pixels inside the item's box.
                const QRectF cap(x + 0.5, y + (lh - h) / 2 + 0.5, item.width - 1, h - 1);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, 26));
                // A faint copy one pixel lower, painted first: the cap then covers all of it but
                // the lower edge, which reads as a shadow.
                p.drawRoundedRect(cap.translated(0, 1), 4, 4);
                p.setBrush(palette().color(QPalette::Base));
                QColor border = KestrumTheme::primary(palette());
                border.setAlphaF(0.4 * 0.55);
                p.setPen(QPen(border, 1));
                p.drawRoundedRect(cap, 4, 4);
                p.setFont(m_bold);
                p.setPen(Qt::black);
                p.drawText(cap, Qt::AlignCenter, item.text);
                break;
            }
            }
            x += item.width;
        }
        y += lh;
    }
}

} // namespace kestrum
