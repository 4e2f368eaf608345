/*
 * Builds the bar above the library's collection and fills it from values passed in, keeping no
 * copy of the selection, counts or mode. The constructor makes the widgets once, without texts
 * that depend on language. Each later update() call sets texts, visibility and the checked mode
 * together, so it must run again after a change to the selection, count, picks, mode or language.
 * Clicks leave only as signals: LibraryContentView stores the chosen mode or asks before deleting,
 * and the result comes back through update().
 */
#include "LibraryCollectionHeader.h"

#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"
#include "ui/library/SymbolView.h"
#include "ui/theme/SymbolIcon.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>

namespace kestrum {

namespace {

// Declarations without a selector, to be wrapped in a rule by the caller. The border keeps its
// alpha because HexArgb writes it first: alpha 40 gives #28000000. Plain name() writes #RRGGBB, so
// the surface is painted opaque.
QString pillStyle()
{
    return QStringLiteral("background: %1; border: 1px solid %2; border-radius: 16px; padding: 0 12px; color: black;")
        .arg(KestrumTheme::floatingControlSurface().name(), QColor(0, 0, 0, 40).name(QColor::HexArgb));
}

// Groups digits by the app's language and not the system locale: 1234567 reads 1,234,567 in
// English. Any language but Russian gets the English grouping.
QString groupedNumber(qsizetype n, AppLanguage language)
{
    const QLocale locale(language == AppLanguage::ru ? QStringLiteral("ru_RU") : QStringLiteral("en_US"));
    return locale.toString(qlonglong(n));
}

} // namespace

LibraryCollectionHeader::LibraryCollectionHeader(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 8, 18, 8);
    row->setSpacing(12);

    auto* titleGroup = new QHBoxLayout;
    titleGroup->setSpacing(11);
    titleGroup->setContentsMargins(0, 4, 0, 4);
    // The symbol and the hash sit side by side in the row, and update() shows one and hides the
    // other. Alpha 204 of 255 is 80 % black, the same as in the hash's style sheet.
    m_symbol = new SymbolView(QStringLiteral("tray.full.fill"), 16, QColor(0, 0, 0, 204), this);
    m_hash = new QLabel(QStringLiteral("#"), this);
    m_hash->setFont(systemFont(17, QFont::Black));
    m_hash->setStyleSheet(QStringLiteral("color: rgba(0,0,0,204);"));
    m_title = new QLabel(this);
    // Category, tag and source names end up in this label; as plain text, markup in a name is
    // shown literally.
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = textStyleFont(TextStyle::title3);
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    m_title->setFont(titleFont);
    titleGroup->addWidget(m_symbol);
    titleGroup->addWidget(m_hash);
    titleGroup->addWidget(m_title);
    row->addLayout(titleGroup);
    // Takes the spare width, so the title stays at the leading edge and the controls at the
    // trailing one. Hidden controls take no room in the row.
    row->addStretch(1);

    QFont caption = textStyleFont(TextStyle::caption);
    caption.setWeight(QFont::DemiBold);
    // The count on its pill, after the stack symbol.
    auto* countPill = m_countPill = new QWidget(this);
    countPill->setObjectName(QStringLiteral("countPill"));
    countPill->setAttribute(Qt::WA_StyledBackground);
    // The rule is bound to the object name, so the icon and label inside the pill don't inherit
    // its background and border. Renaming the object means changing the selector too.
    countPill->setStyleSheet(QStringLiteral("#countPill { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                 .arg(KestrumTheme::floatingControlSurface().name(),
                                      QColor(0, 0, 0, 40).name(QColor::HexArgb)));
    countPill->setFixedHeight(36);
    auto* countRow = new QHBoxLayout(countPill);
    countRow->setContentsMargins(12, 0, 12, 0);
    countRow->setSpacing(6);
    // QFont::pixelSize() is -1 for a font sized in points, so the icon's size relies on
    // textStyleFont() giving a size in pixels.
    m_countIcon = new SymbolView(QStringLiteral("square.stack.3d.up"), caption.pixelSize(), Qt::black, countPill);
    countRow->addWidget(m_countIcon);
    m_count = new QLabel(countPill);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(caption);
    m_count->setStyleSheet(QStringLiteral("color: black;"));
    countRow->addWidget(m_count);
    row->addWidget(countPill);

    m_deleteSelected = new QPushButton(this);
    m_deleteSelected->setFont(caption);
    m_deleteSelected->setFixedHeight(36);
    m_deleteSelected->setIcon(SymbolIcon::icon(QStringLiteral("trash"), Qt::black));
    m_deleteSelected->setStyleSheet(QStringLiteral("QPushButton { %1 }").arg(pillStyle()));
    m_deleteSelected->setCursor(Qt::PointingHandCursor);
    connect(m_deleteSelected, &QPushButton::clicked, this, &LibraryCollectionHeader::deleteSelectedClicked);
    row->addWidget(m_deleteSelected);

    m_modeSwitch = new QWidget(this);
    m_modeSwitch->setObjectName(QStringLiteral("modeSwitch"));
    m_modeSwitch->setAttribute(Qt::WA_StyledBackground);
    m_modeSwitch->setStyleSheet(QStringLiteral("#modeSwitch { background: %1; border: 1px solid %2; border-radius: 19px; }")
                                    .arg(KestrumTheme::floatingControlSurface().name(),
                                         QColor(0, 0, 0, 40).name(QColor::HexArgb)));
    auto* modes = new QHBoxLayout(m_modeSwitch);
    modes->setContentsMargins(3, 3, 3, 3);
    modes->setSpacing(2);
    // One of the two is always on: clicking the one that is on keeps it on.
    auto* group = new QButtonGroup(m_modeSwitch);
    group->setExclusive(true);
    auto makeMode = [this, modes, group](PromptDisplayMode mode, const QString& symbol) {
        auto* b = new QToolButton(m_modeSwitch);
        b->setIcon(SymbolIcon::icon(symbol, Qt::black));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(30, 30);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        // Radius 15 is half of the fixed 30, which makes the highlight a circle. The checked rule
        // comes after the hover rule, so a checked button keeps its active colour under the
        // pointer.
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 15px; background: transparent; }"
                                        "QToolButton:hover { background: %1; }"
                                        "QToolButton:checked { background: %2; }")
                             .arg(KestrumTheme::segmentHover().name(QColor::HexArgb),
                                  KestrumTheme::segmentActive().name(QColor::HexArgb)));
        // Uses clicked and not toggled: setChecked() in update() doesn't emit clicked, so showing
        // a stored mode never reports it as a new choice.
        connect(b, &QToolButton::clicked, this, [this, mode] { emit displayModeChosen(mode); });
        group->addButton(b);
        modes->addWidget(b);
        return b;
    };
    m_compact = makeMode(PromptDisplayMode::compact, QStringLiteral("square.grid.2x2"));
    m_comfortable = makeMode(PromptDisplayMode::comfortable, QStringLiteral("rectangle.grid.1x2"));
    row->addWidget(m_modeSwitch);
}

QToolButton* LibraryCollectionHeader::modeButton(PromptDisplayMode mode) const
{
    return mode == PromptDisplayMode::compact ? m_compact : m_comfortable;
}

// type() is read only for the captureType kind, where anything but the two screenshot types counts
// as text. A kind without a case would give an empty name.
QString LibraryCollectionHeader::selectionSymbol(const LibrarySelection& s)
{
    using Kind = LibrarySelection::Kind;
    switch (s.kind()) {
    case Kind::all: return QStringLiteral("tray.full.fill");
    case Kind::favorites: return QStringLiteral("heart.fill");
    case Kind::archive: return QStringLiteral("archivebox.fill");
    case Kind::category: return QStringLiteral("folder.fill");
    case Kind::tag: return QStringLiteral("tag.fill");
    case Kind::source: return QStringLiteral("app.fill");
    case Kind::captureType:
        if (s.type() == PromptCaptureType::textWithScreenshot)
            return QStringLiteral("doc.richtext");
        if (s.type() == PromptCaptureType::screenshot)
            return QStringLiteral("photo");
        return QStringLiteral("doc.text");
    }
    return {};
}

// Uses the same cases as selectionSymbol(), so a new kind needs a case in both. Category names go
// through L10n for translation, while tag and source names are shown as stored: a tag named work
// ends the title with " #work".
QString LibraryCollectionHeader::selectionTitle(const LibrarySelection& s, AppLanguage language)
{
    using Kind = LibrarySelection::Kind;
    auto t = [language](const char* key) { return L10n::text(QString::fromLatin1(key), language); };
    switch (s.kind()) {
    case Kind::all: return t("allPromptsTitle");
    case Kind::favorites: return t("favoritePromptsTitle");
    case Kind::archive: return t("archive");
    case Kind::category: return t("categoryPromptsTitle") + QLatin1Char(' ') + L10n::category(s.name(), language);
    case Kind::tag: return t("tagPromptsTitle") + QStringLiteral(" #") + s.name();
    case Kind::source: return t("sourcePromptsTitle") + QLatin1Char(' ') + s.name();
    case Kind::captureType:
        if (s.type() == PromptCaptureType::textWithScreenshot)
            return t("textPhotoPromptsTitle");
        if (s.type() == PromptCaptureType::screenshot)
            return t("screenshots");
        return t("textPromptsTitle");
    }
    return {};
}

// This name hides QWidget::update(), so a plain repaint of the header has to be requested as
// QWidget::update().
void LibraryCollectionHeader::update(const LibrarySelection& selection, qsizetype count, qsizetype picks,
                                     PromptDisplayMode mode, AppLanguage language)
{
    const bool tag = selection.kind() == LibrarySelection::Kind::tag;
    const bool screenshots = selection == LibrarySelection::captureType(PromptCaptureType::screenshot);
    m_symbol->setVisible(!tag);
    m_hash->setVisible(tag);
    m_symbol->setSymbol(selectionSymbol(selection));
    m_title->setText(selectionTitle(selection, language));
    m_count->setText(L10n::text(QStringLiteral("total"), language) + QLatin1Char(' ') + groupedNumber(count, language));
    // Both conditions count: picks kept while another selection is shown don't bring up the
    // button.
    m_deleteSelected->setVisible(screenshots && picks > 0);
    m_deleteSelected->setText(L10n::text(QStringLiteral("deleteSelected"), language) + QStringLiteral(" (")
                              + QString::number(picks) + QLatin1Char(')'));
    m_modeSwitch->setVisible(!screenshots);
    // The exclusive group ignores unchecking its checked button. Going from compact to
    // comfortable, this line changes nothing, and the next one checks comfortable, which unchecks
    // compact.
    m_compact->setChecked(mode == PromptDisplayMode::compact);
    m_comfortable->setChecked(mode == PromptDisplayMode::comfortable);
    m_compact->setToolTip(L10n::text(QStringLiteral("compactView"), language));
    m_comfortable->setToolTip(L10n::text(QStringLiteral("comfortableView"), language));
    // The buttons have icons but no text, so screen readers get the tooltip's words; the tooltips
    // must be set first.
    m_compact->setAccessibleName(m_compact->toolTip());
    m_comfortable->setAccessibleName(m_comfortable->toolTip());
}

} // namespace kestrum
