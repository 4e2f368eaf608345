/*
 * Builds the small widgets that the detail pages are put together from: labels, boxes, the side
 * column, the footer, the tag row and the fact rows. Each function creates its widget without a
 * parent and returns it, so the caller has to place it in a layout or container that takes
 * ownership. Values are read once while building; when a prompt or the language changes, the
 * caller builds the widgets anew.
 */
#include "QuickLookParts.h"

#include "core/l10n/HexColor.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"
#include "core/store/PromptItem.h"
#include "core/tags/TagDisplayNames.h"
#include "ui/library/ElidedLabel.h"
#include "ui/library/SymbolView.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/TagChip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrum::QuickLookParts {

QLabel* plainLabel(const QString& text, const QFont& font)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    return label;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(0,0,0,30);"));
    line->setFixedHeight(1);
    return line;
}

QFrame* roundedBox(QWidget* content, int padding, int radius, const QString& fill, double outlineOpacity)
{
    auto* box = new QFrame;
    // The style sheet selects by this name, so the border and fill stay on the box and do not
    // spread to the labels and views inside it.
    box->setObjectName(QStringLiteral("roundedBox"));
    box->setStyleSheet(QStringLiteral("#roundedBox { background: %1; border: 1px solid rgba(0,0,0,%2); "
                                      "border-radius: %3px; }")
                           .arg(fill)
                           .arg(int(outlineOpacity * 255))
                           .arg(radius));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content);
    return box;
}

QWidget* infoColumn(QWidget* top)
{
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(top);
    auto* scroll = new QScrollArea;
    scroll->setWidget(roundedBox(panel, 14, 12, QStringLiteral("rgba(255,255,255,140)"), 0.12));
    // Lets the box follow the viewport's width. With the horizontal bar switched off, content that
    // needs more than this width would be cut with no way to scroll to it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(370);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QWidget* footer(const PromptItem& prompt, AppLanguage language, const QPalette& palette)
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    QColor secondary = KestrumTheme::primary(palette);
    secondary.setAlphaF(0.55);
    const QFont caption = textStyleFont(TextStyle::caption);
    // Adds one symbol and text pair to the row. The label carries the symbol's name as its object
    // name, so it can be found without knowing the translated text.
    const auto item = [&](const QString& symbol, const QString& text) {
        auto* box = new QHBoxLayout;
        box->setSpacing(4);
        box->addWidget(new SymbolView(symbol, 10, secondary));
        QLabel* label = plainLabel(text, caption);
        label->setObjectName(symbol);
        QPalette p = label->palette();
        // QLabel paints plain text with the WindowText role; the other roles keep their colours.
        p.setColor(QPalette::WindowText, secondary);
        label->setPalette(p);
        box->addWidget(label);
        row->addLayout(box);
    };
    item(QStringLiteral("chart.bar"),
         L10n::text(QStringLiteral("uses"), language) + QStringLiteral(": ") + QString::number(prompt.clickCount));
    // Russian gets its own date format and every other language the US English one. The stored
    // time is turned into local time before it is formatted.
    const QLocale locale(language == AppLanguage::ru ? QStringLiteral("ru_RU") : QStringLiteral("en_US"));
    item(QStringLiteral("calendar"), locale.toString(prompt.createdAt.toLocalTime(), QLocale::ShortFormat));
    row->addStretch(1);
    return footer;
}

QWidget* tags(const PromptItem& prompt, AppLanguage language)
{
    const QStringList names = TagDisplayNames::tags(prompt, rawValue(language));
    // No holder is made for an empty list, so the caller must test the result before adding it and
    // then gets no empty gap in its column.
    if (names.isEmpty())
        return nullptr;
    auto* holder = new QWidget;
    auto* flow = new FlowLayout(holder, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    QFont font = textStyleFont(TextStyle::caption2);
    font.setWeight(QFont::Medium);
    for (const QString& tag : names) {
        // A tag whose colour text cannot be read as a colour still gets a chip, in the accent
        // colour.
        const std::optional<QColor> color = colorFromHex(TagDisplayNames::tagColorHex(prompt, tag));
        auto* chip = new TagChip(tag, color.value_or(KestrumTheme::accent()));
        chip->setFont(font);
        chip->setPadding(8, 4);
        flow->addWidget(chip);
    }
    return holder;
}

QWidget* factRow(const QString& symbol, const QString& titleKey, const QString& value, const QPixmap& icon,
                 AppLanguage language, const QPalette& palette)
{
    auto* fact = new QWidget;
    auto* row = new QHBoxLayout(fact);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // An icon of any size is scaled into a 16 x 16 square; a null pixmap selects the drawn symbol
    // instead.
    if (!icon.isNull()) {
        auto* image = new QLabel;
        image->setPixmap(icon);
        image->setFixedSize(16, 16);
        image->setScaledContents(true);
        row->addWidget(image);
    } else {
        QColor tertiary = KestrumTheme::primary(palette);
        tertiary.setAlphaF(0.35);
        row->addWidget(new SymbolView(symbol, 10, tertiary));
    }
    QFont bold = textStyleFont(TextStyle::caption);
    bold.setWeight(QFont::Bold);
    row->addWidget(plainLabel(L10n::text(titleKey, language) + u':', bold));
    auto* valueLabel = new ElidedLabel(value);
    QFont medium = textStyleFont(TextStyle::caption);
    medium.setWeight(QFont::Medium);
    valueLabel->setFont(medium);
    valueLabel->setObjectName(titleKey);
    // The stretch gives the value all the width the title leaves, so the value is what shrinks and
    // gets cut in a narrow row.
    row->addWidget(valueLabel, 1);
    return fact;
}

} // namespace kestrum::QuickLookParts
