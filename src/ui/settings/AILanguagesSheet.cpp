/*
 * Shows a dialog that lists languages with their search support and offers install commands for
 * those that lack it. The constructor builds a fixed header, a two-page body and a footer, and
 * connects the model; the first showing starts the load. From then on the model drives the view: a
 * change of availability rebuilds all rows, a change of the checking state only refreshes the
 * footer. Row buttons open one popup at a time through openPopup(), which sizes and places it.
 */
#include "AILanguagesSheet.h"

#include "core/l10n/L10n.h"
#include "core/language/AILanguageSupportService.h"
#include "core/languagesupport/AILanguagesModel.h"
#include "core/languagesupport/LanguageDataPackages.h"
#include "core/languagesupport/LanguageDisplayName.h"
#include "ui/library/BusyIndicator.h"
#include "ui/library/CardPalette.h"
#include "ui/library/SymbolButton.h"
#include "ui/library/SymbolView.h"
#include "ui/settings/UiText.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrum {

namespace {

const QColor availableGreen(52, 199, 89);
const QColor missingOrange(255, 149, 0);

// Turns word wrap on and hands the same label back, so that the call can stand inside an
// addWidget(). The minimum vertical policy keeps a layout from squeezing the label below the
// height its lines need.
QLabel* wrapping(QLabel* label)
{
    label->setWordWrap(true);
    // A new policy would drop the height-for-width that word wrap set, and
    // the layouts would then give the label the height of a shorter text.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

} // namespace

// The model is a child of the sheet and goes with it; the service is only passed on to the model.
// Nothing is loaded here, so the signals are connected well before the first answer can arrive.
AILanguagesSheet::AILanguagesSheet(AILanguageSupportService& service, AppLanguage language, QWidget* parent)
    : QDialog(parent)
    , m_language(language)
    , m_model(new AILanguagesModel(service, this))
{
    setWindowTitle(L10n::text(QStringLiteral("aiLanguages"), language));
    setWindowModality(Qt::WindowModal);
    setFixedSize(480, 440);
    setAutoFillBackground(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header.
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    headerRow->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(UiText::label(L10n::text(QStringLiteral("aiLanguages"), language), 16, QFont::DemiBold));
    titles->addWidget(wrapping(UiText::label(
        L10n::text(QStringLiteral("aiLanguagesSubtitle"), language), 11, QFont::Normal, CardPalette::secondaryOpacity)));
    headerRow->addLayout(titles, 1);
    auto* close = new SymbolButton(QStringLiteral("xmark.circle.fill"), 18,
        CardPalette::withAlpha(CardPalette::secondary(palette()), 0.7), header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(close, 0, Qt::AlignTop);
    root->addWidget(header);
    root->addWidget(UiText::divider());

    // Body: a spinner until the first answer, then the list.
    m_body = new QStackedWidget(this);
    auto* waiting = new QWidget(m_body);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addStretch(1);
    waitingLayout->addWidget(new BusyIndicator(20, waiting), 0, Qt::AlignCenter);
    waitingLayout->addStretch(1);
    // Added first, so this is page 0 and the scroll area below becomes page 1. rebuildList() picks
    // the pages by these indexes, so the order must stay.
    m_body->addWidget(waiting);
    auto* scroll = new QScrollArea(m_body);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the width of the viewport. With the horizontal bar off, text that does not
    // fit has to wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(16, 0, 16, 0);
    m_listLayout->setSpacing(0);
    scroll->setWidget(m_list);
    m_body->addWidget(scroll);
    // The body alone has a stretch factor, so it takes the height that header and footer leave of
    // the fixed 440. When the hint appears in the footer, the list gets shorter.
    root->addWidget(m_body, 1);
    root->addWidget(UiText::divider());

    // Footer.
    auto* footer = new QWidget(this);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(16, 16, 16, 16);
    footerLayout->setSpacing(10);
    m_hint = wrapping(UiText::label(
        L10n::text(QStringLiteral("aiLanguagesHint"), language), 11, QFont::Normal, CardPalette::secondaryOpacity));
    m_hint->setObjectName(QStringLiteral("hintLabel"));
    m_hint->hide();
    footerLayout->addWidget(m_hint);
    auto* actions = new QHBoxLayout;
    m_recheck = new QPushButton(L10n::text(QStringLiteral("aiLanguagesRecheck"), language), footer);
    m_recheck->setObjectName(QStringLiteral("recheckButton"));
    m_recheck->setIcon(SymbolIcon::icon(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText)));
    m_recheck->setFont(UiText::font(12));
    connect(m_recheck, &QPushButton::clicked, m_model, &AILanguagesModel::recheck);
    actions->addWidget(m_recheck);
    m_checking = new QWidget(footer);
    auto* checkingRow = new QHBoxLayout(m_checking);
    checkingRow->setContentsMargins(0, 0, 0, 0);
    checkingRow->addWidget(new BusyIndicator(14, m_checking));
    checkingRow->addWidget(UiText::label(
        L10n::text(QStringLiteral("aiLanguagesChecking"), language), 12, QFont::Normal, CardPalette::secondaryOpacity));
    actions->addWidget(m_checking);
    actions->addStretch(1);
    m_count = UiText::label(QString(), 12, QFont::Medium, CardPalette::secondaryOpacity, footer);
    m_count->setObjectName(QStringLiteral("countLabel"));
    actions->addWidget(m_count);
    footerLayout->addLayout(actions);
    root->addWidget(footer);

    connect(m_model, &AILanguagesModel::availabilityChanged, this, &AILanguagesSheet::rebuildList);
    connect(m_model, &AILanguagesModel::checkingChanged, this, &AILanguagesSheet::updateFooter);
    // Sets the first state by hand: checkingChanged reports later changes only, and without this
    // call the re-check button and the busy row would both be visible.
    updateFooter();
}

AILanguagesSheet::~AILanguagesSheet() = default;

// A dialog gets a show event each time it is shown, also after being hidden, so the flag limits
// the load to the first one. Later probes go through the re-check button.
void AILanguagesSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_loadStarted) {
        m_loadStarted = true;
        m_model->load();
    }
}

// Finds the row by the object name that rebuildList() gives it. The pointer is good only until the
// next rebuild, which deletes the rows.
QWidget* AILanguagesSheet::row(const QString& code) const
{
    return m_list->findChild<QWidget*>(QStringLiteral("row-") + code);
}

// Throws the old rows away and makes new ones from the model's present answers, so no row has to
// be updated in place.
void AILanguagesSheet::rebuildList()
{
    // takeAt() passes the item to the caller but leaves its widget with the parent, so both are
    // deleted. For the closing stretch widget() is null, and deleting null does nothing.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // No answers yet: back to the spinner page, with no rows made.
    if (m_model->availability().isEmpty()) {
        m_body->setCurrentIndex(0);
        updateFooter();
        return;
    }
    const QStringList& codes = AILanguageSupportService::allLanguages();
    bool anyEnable = false;
    // The names' column as wide as the longest name needs, up to 150 (a
    // longer name wraps), so that the status and the enable button still
    // fit beside it; the status wraps too where it must.
    const QFontMetrics nameMetrics(UiText::font(13));
    int nameWidth = 0;
    for (const QString& code : codes)
        nameWidth = std::max(nameWidth, nameMetrics.horizontalAdvance(languageDisplayName(code, m_language)) + 8);
    // Applied after the longest name is known. With 8 pixels of slack, a longest name of 90 gives
    // a column of 98, while one of 160 gives 168 and is cut to 150. Every row gets the same width,
    // so the status texts line up.
    nameWidth = std::min(nameWidth, 150);
    for (const QString& code : codes) {
        const bool available = m_model->isAvailable(code);
        auto* row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("row-") + code);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 9, 0, 9);
        line->setSpacing(10);
        auto* status = new SymbolView(
            available ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"), 13,
            available ? availableGreen : missingOrange, row);
        auto* statusBox = new QWidget(row);
        // A box of fixed width holds the symbol, so the names start at the same place whichever of
        // the two symbols is shown.
        statusBox->setFixedWidth(20);
        auto* statusLayout = new QHBoxLayout(statusBox);
        statusLayout->setContentsMargins(0, 0, 0, 0);
        statusLayout->addWidget(status, 0, Qt::AlignCenter);
        line->addWidget(statusBox);
        auto* name = UiText::label(languageDisplayName(code, m_language), 13, QFont::Normal, 1.0, row);
        name->setObjectName(QStringLiteral("name"));
        // The fixed width comes after wrapping(), which replaces the whole size policy. The label
        // then wraps within that width and grows in height.
        wrapping(name)->setFixedWidth(nameWidth);
        line->addWidget(name);
        auto* state = UiText::label(L10n::text(available ? QStringLiteral("aiLanguagesFull")
                                                         : QStringLiteral("aiLanguagesKeywordsOnly"),
                                        m_language),
            12, QFont::Normal, CardPalette::secondaryOpacity, row);
        state->setObjectName(QStringLiteral("status"));
        line->addWidget(wrapping(state));
        if (!available) {
            auto* info = new SymbolButton(QStringLiteral("questionmark.circle"), 12, CardPalette::secondary(palette()), row);
            info->setObjectName(QStringLiteral("infoButton"));
            info->setCursor(Qt::PointingHandCursor);
            info->setToolTip(L10n::text(QStringLiteral("aiLanguagesInfoBody"), m_language));
            // The button is captured as the popup's anchor. The connection ends when the button is
            // deleted with its row, so the captured pointer is not used after that.
            connect(info, &QAbstractButton::clicked, this, [this, code, info] { showInfo(code, info); });
            line->addWidget(info);
        }
        line->addStretch(1);
        // No package brings the languages the lexical model cannot serve.
        if (!available && !LanguageDataPackages::packages(code).isEmpty()) {
            auto* enable = new QPushButton(L10n::text(QStringLiteral("aiLanguagesEnable"), m_language), row);
            enable->setObjectName(QStringLiteral("enableButton"));
            enable->setFont(UiText::font(11));
            enable->setIcon(SymbolIcon::icon(QStringLiteral("arrow.up.forward.app"), palette().color(QPalette::ButtonText)));
            connect(enable, &QPushButton::clicked, this, [this, code, enable] { showPackages(code, enable); });
            line->addWidget(enable);
            anyEnable = true;
        }
        m_listLayout->addWidget(row);
        // Dividers go between rows and not below the last one. The test compares codes, so it
        // relies on the last code appearing once in the list.
        if (code != codes.last())
            m_listLayout->addWidget(UiText::divider(Qt::Horizontal, 0.1, m_list));
    }
    // Takes up the spare height, so that a list shorter than the page stays at the top with its
    // rows close together.
    m_listLayout->addStretch(1);
    // Lays the new rows out now instead of at the next layout event, before their page is brought
    // to the front.
    m_listLayout->activate();
    m_hint->setVisible(anyEnable);
    m_body->setCurrentIndex(1);
    updateFooter();
}

// Shows either the re-check button or the busy row, so a second check cannot be started from here
// while one runs. The total is written out as 13, not counted from allLanguages(), so the two have
// to be changed together.
void AILanguagesSheet::updateFooter()
{
    const bool checking = m_model->isChecking();
    m_recheck->setVisible(!checking);
    m_checking->setVisible(checking);
    m_count->setText(QString::number(m_model->availableCount()) + QStringLiteral(" / 13"));
}

// Shows a popup next to its anchor and closes the one before it. The caller must have set the
// popup's width and filled its layout, because the height is worked out from both.
void AILanguagesSheet::openPopup(QWidget* popup, QWidget* anchor)
{
    if (m_popup)
        m_popup->close();
    m_popup = popup;
    // Closing deletes the popup, and m_popup, a QPointer, then turns null by itself. That is why
    // popup() and the check above can rely on it.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->adjustSize();
    // A top-level widget's size hint ignores the height its wrapped labels
    // need at its fixed width, which cut the explanation off.
    if (QLayout* layout = popup->layout(); layout && layout->hasHeightForWidth())
        popup->setFixedHeight(layout->totalHeightForWidth(popup->width()));
    // Beside the button, towards its leading side.
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width() + 6, anchor->height() / 2 - popup->height() / 2));
    if (QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // Moves the popup left if it would pass the screen's right edge: with area.right() at 1919
        // and a width of 330, x is at most 1589.
        at.setX(std::min(at.x(), area.right() - popup->width()));
        // The inner max() matters for a popup taller than the screen: the upper bound would fall
        // below the lower one, which std::clamp() does not allow. Such a popup starts at the top
        // edge.
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - popup->height())));
    }
    popup->move(at);
    popup->show();
}

// The text is the same for every language; the code only goes into the object name. Qt::Popup
// makes a click outside close the frame.
void AILanguagesSheet::showInfo(const QString& code, QWidget* anchor)
{
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("infoPopup-") + code);
    popup->setFrameShape(QFrame::StyledPanel);
    popup->setFixedWidth(330);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);
    layout->addWidget(wrapping(UiText::label(L10n::text(QStringLiteral("aiLanguagesInfoTitle"), m_language), 13,
        QFont::DemiBold, 1.0, popup)));
    layout->addWidget(wrapping(UiText::label(L10n::text(QStringLiteral("aiLanguagesInfoBody"), m_language), 12,
        QFont::Normal, CardPalette::secondaryOpacity, popup)));
    openPopup(popup, anchor);
}

void AILanguagesSheet::showPackages(const QString& code, QWidget* anchor)
{
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("packagesPopup-") + code);
    popup->setFrameShape(QFrame::StyledPanel);
    popup->setFixedWidth(330);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);
    layout->addWidget(UiText::label(languageDisplayName(code, m_language), 13, QFont::DemiBold, 1.0, popup));
    // The command can be selected with mouse or keyboard to be copied; the sheet itself does not
    // run it.
    auto* command = UiText::label(LanguageDataPackages::installCommand(code), 12, QFont::Normal, 1.0, popup);
    command->setObjectName(QStringLiteral("installCommand"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    // Replaces the font UiText::label() chose, and is set before the popup is measured, as the
    // wider letters can add lines.
    command->setFont(mono);
    command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(wrapping(command));
    layout->addWidget(wrapping(UiText::label(L10n::text(QStringLiteral("aiLanguagesHint"), m_language), 11,
        QFont::Normal, CardPalette::secondaryOpacity, popup)));
    openPopup(popup, anchor);
}

} // namespace kestrum
