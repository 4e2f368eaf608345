/*
 * Builds a row of buttons once, then only shows, hides and recolours them. The constructor lays
 * the controls out and wires their clicks to the toolbar's own signals, so no click changes the
 * viewer state here; sync() copies that state into the controls. The slider runs the same handler
 * whether the user or sync() moves it, and m_syncing tells the two apart. Separators are
 * transparent spacers in the layout, and paintEvent() draws their lines on the toolbar itself.
 */
#include "AnnotationToolbar.h"

#include "ViewerIconButton.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/settings/AppLanguage.h"
#include "core/viewer/PhotoViewerState.h"
#include "ui/theme/SymbolIcon.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>

namespace kestrum {
namespace {

// The colour swatch: a rounded square of the current colour.
class ColorSwatch : public QAbstractButton {
public:
    explicit ColorSwatch(QWidget* parent) : QAbstractButton(parent) { setFixedSize(24, 24); }
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The bottom inset leaves room for the shadow: in the 24 px widget the square spans y 0.5
        // to 22.5, and its shadow, one pixel lower, ends at 23.5, still inside.
        const QRectF r = QRectF(rect()).adjusted(1, 0.5, -1, -1.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 64));
        painter.drawRoundedRect(r.translated(0, 1), 5, 5);
        painter.setBrush(m_color);
        painter.setPen(QPen(QColor(255, 255, 255, 115), 1));
        painter.drawRoundedRect(r, 5, 5);
    }

private:
    QColor m_color;
};

// Reserves 5 x 16 px in the row and draws nothing. It has to stay see-through, as a child is
// painted over its parent and would otherwise cover the line that paintEvent() draws there.
QWidget* separator(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedSize(5, 16);
    line->setStyleSheet(QStringLiteral("background: transparent;"));
    line->setAttribute(Qt::WA_TranslucentBackground);
    return line;
}

// `help` is a key for L10n::text(), not the text itself. Both strings are read as Latin-1, so keep
// them to that range.
struct ToolInfo {
    ImageAnnotationTool tool;
    const char* symbol;
    const char* help;
};

// The order here is the order of the buttons from left to right. m_tools is sorted by enum value
// instead, and serves only for lookup and for loops where order does not matter.
const ToolInfo kTools[] = {
    {ImageAnnotationTool::text, "character", "editorToolText"},
    {ImageAnnotationTool::arrow, "arrow.up.right", "editorToolArrow"},
    {ImageAnnotationTool::line, "line.diagonal", "editorToolLine"},
    {ImageAnnotationTool::rect, "rectangle", "editorToolRect"},
    {ImageAnnotationTool::ellipse, "circle", "editorToolEllipse"},
};

} // namespace

// The slider and the width label take m_widthRow as their parent in the initialiser list. Members
// are initialised in the order of their declaration, so m_widthRow must stay declared before both.
AnnotationToolbar::AnnotationToolbar(QWidget* parent)
    : QWidget(parent)
    , m_undo(new ViewerIconButton(QStringLiteral("arrow.uturn.backward"), QSize(28, 24), 16, this))
    , m_swatch(new ColorSwatch(this))
    , m_widthRow(new QWidget(this))
    , m_slider(new QSlider(Qt::Horizontal, m_widthRow))
    , m_widthLabel(new QLabel(m_widthRow))
    , m_textStyle(new ViewerIconButton(QStringLiteral("chevron.down"), QSize(34, 24), 10, this))
    , m_done(new ViewerIconButton(QStringLiteral("checkmark"), QSize(28, 24), 17, this))
    , m_save(new ViewerIconButton(QStringLiteral("square.and.arrow.down"), QSize(28, 24), 16, this))
    , m_edit(new ViewerIconButton(QStringLiteral("pencil.tip.crop.circle"), QSize(28, 24), 14, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    const AppLanguage language = currentAppLanguage();
    // The language is read once, so tooltips and the Edit caption keep the language that was
    // current at construction.
    auto help = [language](const char* key) { return L10n::text(QString::fromLatin1(key), language); };

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(4);
    m_undo->setToolTip(help("editorUndo"));
    connect(m_undo, &QAbstractButton::clicked, this, &AnnotationToolbar::undoClicked);
    row->addWidget(m_undo);
    m_separators << separator(this);
    row->addWidget(m_separators.last());
    for (const ToolInfo& info : kTools) {
        auto* button = new ViewerIconButton(QString::fromLatin1(info.symbol), QSize(28, 24), 17, this);
        button->setToolTip(help(info.help));
        const ImageAnnotationTool tool = info.tool;
        connect(button, &QAbstractButton::clicked, this, [this, tool] { emit toolChosen(tool); });
        m_tools.insert(tool, button);
        row->addWidget(button);
    }
    m_separators << separator(this);
    row->addWidget(m_separators.last());

    m_swatch->setToolTip(help("editorColor"));
    // The member is a plain QWidget because ColorSwatch is local to this file. The cast holds as
    // long as the constructor creates a ColorSwatch for it.
    connect(static_cast<QAbstractButton*>(m_swatch), &QAbstractButton::clicked, this,
            &AnnotationToolbar::colorSwatchClicked);
    row->addWidget(m_swatch);

    auto* widthLayout = new QHBoxLayout(m_widthRow);
    widthLayout->setContentsMargins(0, 0, 0, 0);
    widthLayout->setSpacing(5);
    auto* weight = new QLabel(m_widthRow);
    weight->setPixmap(SymbolIcon::pixmap(QStringLiteral("lineweight"), 14, QColor(235, 235, 245, 153),
                                         devicePixelRatioF()));
    widthLayout->addWidget(weight);
    // Raising the minimum to 2 moves the slider off its initial 0. valueChanged is connected
    // further down, so no width is reported during construction.
    m_slider->setRange(2, 24);
    m_slider->setSingleStep(1);
    m_slider->setFixedWidth(56);
    widthLayout->addWidget(m_slider);
    m_widthLabel->setFixedWidth(14);
    m_widthLabel->setTextFormat(Qt::PlainText);
    m_widthLabel->setStyleSheet(QStringLiteral("color: rgba(235,235,245,0.6); font-size: 11px;"));
    widthLayout->addWidget(m_widthLabel);
    m_widthRow->setToolTip(help("editorLineWidth"));
    // Position 7 means 3.5 points: the label shows "3", while lineWidthChanged carries the full
    // 3.5. The label is updated during sync() too; only the signal is held back.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_widthLabel->setText(widthText(widthForSlider(value)));
        if (!m_syncing)
            emit lineWidthChanged(widthForSlider(value));
    });
    row->addWidget(m_widthRow);

    QFont aa;
    aa.setPixelSize(12);
    aa.setWeight(QFont::DemiBold);
    m_textStyle->setLabel(QStringLiteral("Aa"), aa);
    m_textStyle->setToolTip(help("editorFontName"));
    connect(m_textStyle, &QAbstractButton::clicked, this, &AnnotationToolbar::textStyleClicked);
    row->addWidget(m_textStyle);
    m_separators << separator(this);
    row->addWidget(m_separators.last());

    QFont caption;
    caption.setPixelSize(11);
    caption.setWeight(QFont::DemiBold);
    m_edit->setLabel(help("editorEdit"), caption);
    m_edit->setToolTip(help("editorEdit"));
    connect(m_edit, &QAbstractButton::clicked, this, &AnnotationToolbar::editClicked);
    row->addWidget(m_edit);

    m_done->setFixedColor(KestrumTheme::accent());
    m_done->setToolTip(help("editorDone"));
    connect(m_done, &QAbstractButton::clicked, this, &AnnotationToolbar::doneClicked);
    row->addWidget(m_done);
    m_save->setToolTip(help("editorSave"));
    connect(m_save, &QAbstractButton::clicked, this, &AnnotationToolbar::saveClicked);
    row->addWidget(m_save);
}

// Three cases follow from the two flags: editing shows the tools and Done, viewing with canEdit
// shows Edit, and without canEdit only a disabled Save is left, even if state.isEditing is set.
void AnnotationToolbar::sync(const PhotoViewerState& state, bool canEdit)
{
    // setValue() below runs the slider's handler before it returns. Without the flag a state width
    // of 3.3 would become position 7 and be reported back as a user's choice of 3.5.
    m_syncing = true;
    const bool editing = state.isEditing && canEdit;
    m_undo->setVisible(editing);
    m_undo->setEnabled(!state.undoStack.isEmpty());
    m_undo->setActive(false);
    m_undo->setFixedColor(state.undoStack.isEmpty() ? QColor() : KestrumTheme::accent());
    for (auto it = m_tools.cbegin(); it != m_tools.cend(); ++it) {
        it.value()->setVisible(editing);
        it.value()->setActive(it.key() == state.selectedTool);
    }
    for (QWidget* s : std::as_const(m_separators))
        s->setVisible(editing);
    m_swatch->setVisible(editing);
    static_cast<ColorSwatch*>(m_swatch)->setColor(state.selectedColor);
    // The width row and the text style button exclude each other: isTextContext() decides which of
    // them fills this place.
    m_widthRow->setVisible(editing && !state.isTextContext());
    m_textStyle->setVisible(editing && state.isTextContext());
    if (m_slider->value() != sliderValue(state.lineWidth))
        m_slider->setValue(sliderValue(state.lineWidth));
    // Set from the state after the slider, whose own handler may have written a rounded or clamped
    // value. A width of 2.9 puts the slider at 6 and its handler writes "3"; this line restores
    // "2".
    m_widthLabel->setText(widthText(state.lineWidth));
    m_done->setVisible(editing);
    m_edit->setVisible(!state.isEditing && canEdit);
    m_save->setEnabled(canEdit);
    m_syncing = false;
    // Hidden controls take no room in the layout, so the toolbar is resized to those now visible.
    // This must follow all the setVisible() calls.
    adjustSize();
}

void AnnotationToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, 30), 1));
    painter.setBrush(QColor(40, 40, 44, 230));
    painter.drawRoundedRect(r, 10, 10);
    painter.setPen(QColor(255, 255, 255, 40));
    for (QWidget* s : m_separators) {
        if (!s->isVisible())
            continue;
        // The half pixel puts the line on a pixel centre so that it stays crisp under
        // antialiasing: a spacer at x 40, 5 px wide, has its centre at 42 and its line at 42.5.
        const qreal x = s->geometry().center().x() + 0.5;
        // QRect::bottom() is one less than top plus height, hence the added 1.
        painter.drawLine(QPointF(x, s->geometry().top()), QPointF(x, s->geometry().bottom() + 1));
    }
}

} // namespace kestrum
