#include "LibraryContentView.h"

#include "HotkeyHintView.h"
#include "LibraryCollectionContent.h"
#include "LibraryCollectionHeader.h"
#include "SidebarToggleButton.h"
#include "core/hotkeys/HotkeyManager.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/library/LibraryToolbarState.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/markdown/TextStyle.h"
#include "core/settings/UserDefaults.h"
#include "core/sidebar/SidebarModel.h"
#include "ui/backup/BusyOverlay.h"
#include "ui/library/BusyIndicator.h"
#include "ui/library/LibraryTitlebarManager.h"
#include "ui/sidebar/SidebarView.h"
#include "ui/theme/LayOutNow.h"
#include "ui/theme/RuleLine.h"
#include "ui/theme/ShownTogether.h"
#include "ui/windows/HUDWindowManager.h"
#include "ui/windows/LibraryWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace kestrum {

namespace {

const QString displayModeKey = QStringLiteral("promptDisplayMode");

QString hintKey(const LibrarySelection& s)
{
    if (s == LibrarySelection::captureType(PromptCaptureType::text))
        return QStringLiteral("textCaptureHint");
    if (s == LibrarySelection::captureType(PromptCaptureType::textWithScreenshot))
        return QStringLiteral("textPhotoCaptureHint");
    if (s == LibrarySelection::captureType(PromptCaptureType::screenshot))
        return QStringLiteral("screenshotCaptureHint");
    return QStringLiteral("shortcutHint");
}

} // namespace

LibraryContentView::LibraryContentView(LibraryWindowModel& model, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_defaults(defaults)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, KestrumTheme::windowBackground());
    setPalette(p);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Sidebar: a fixed 240 wide column, cut away (not squeezed) when collapsed.
    m_sidebarColumn = new QWidget(this);
    m_sidebarColumn->setObjectName(QStringLiteral("sidebarColumn"));
    m_sidebarColumn->setFixedWidth(sidebarWidth);
    m_sidebarColumn->installEventFilter(this);
    root->addWidget(m_sidebarColumn);
    m_divider = RuleLine::divider(Qt::Vertical, this);
    root->addWidget(m_divider);

    // The collection column; until its parts are made, a spinner fills it.
    m_collection = new QWidget(this);
    auto* column = new QVBoxLayout(m_collection);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_placeholder = new QWidget(m_collection);
    auto* spinnerColumn = new QVBoxLayout(m_placeholder);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(new BusyIndicator(16, m_placeholder), 0, Qt::AlignCenter);
    spinnerColumn->addStretch(1);
    column->addWidget(m_placeholder, 1);
    root->addWidget(m_collection, 1);

    m_toggle = new SidebarToggleButton(this);
    m_toggle->hide(); // shown once the title bar mounts it
    connect(m_toggle, &SidebarToggleButton::clicked, this, [this] { setSidebarCollapsed(!m_collapsed); });

    m_collapseAnimation = new QVariantAnimation(this);
    m_collapseAnimation->setDuration(250);
    m_collapseAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_collapseAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& width) { m_sidebarColumn->setFixedWidth(width.toInt()); });
    connect(m_collapseAnimation, &QVariantAnimation::finished, this, [this] {
        // Hidden once it is cut away whole, so that nothing in it takes focus.
        m_sidebarColumn->setVisible(!m_collapsed);
    });

    setMinimumSize(930, 620);
    scheduleNextStage();
}

void LibraryContentView::scheduleNextStage()
{
    // A zero timer runs after the events already queued, the paint of what
    // was made so far among them.
    QTimer::singleShot(0, this, [this] {
        if (buildNextStage())
            scheduleNextStage();
    });
}

bool LibraryContentView::buildNextStage()
{
    switch (m_stage) {
    case Stage::sidebar:
        buildSidebar();
        m_stage = Stage::header;
        return true;
    case Stage::header:
        buildHeader();
        m_stage = Stage::collection;
        return true;
    case Stage::collection:
        buildCollection();
        m_stage = Stage::firstList;
        return true;
    case Stage::firstList:
        showCollection();
        m_stage = Stage::done;
        // The sidebar follows in the turn after, as after any change.
        m_refreshScheduled = false;
        refreshCollection();
        scheduleSidebarRefresh();
        return false;
    case Stage::done: break;
    }
    return false;
}

LibraryContentView& LibraryContentView::built()
{
    while (buildNextStage()) { }
    // Asked for at once: nothing waits for a later turn.
    if (std::exchange(m_sidebarRefreshScheduled, false))
        m_sidebar->refresh();
    return *this;
}

void LibraryContentView::buildSidebar()
{
    m_sidebarModel = new SidebarModel(m_model, m_model.context(), m_model.files(), m_defaults, this);
    m_sidebar = new SidebarView(*m_sidebarModel, SidebarView::Commands::shell(), m_sidebarColumn);
    m_sidebar->setFixedWidth(sidebarWidth);
    m_sidebar->setGeometry(0, 0, sidebarWidth, m_sidebarColumn->height());
    m_sidebar->show();
    connect(m_sidebarModel, &SidebarModel::actionFailed, this, &LibraryContentView::showError);
    m_busy = new BusyOverlay(this);
    connect(m_sidebarModel, &SidebarModel::busyChanged, m_busy, &QWidget::setVisible);
}

void LibraryContentView::buildHeader()
{
    auto* column = static_cast<QVBoxLayout*>(m_collection->layout());
    // Above the spinner: the header and its lines; below it the hint line.
    m_header = new LibraryCollectionHeader(m_collection);
    m_hint = new HotkeyHintView(textStyleFont(TextStyle::caption), m_collection);
    m_hint->setContentsMargins(18, 9, 18, 9);
    const QList<QWidget*> above{RuleLine::divider(Qt::Horizontal, m_collection), m_header, RuleLine::divider(Qt::Horizontal, m_collection)};
    const QList<QWidget*> below{RuleLine::divider(Qt::Horizontal, m_collection), m_hint};
    for (qsizetype i = 0; i < above.size(); ++i)
        column->insertWidget(int(i), above[i]);
    for (QWidget* w : below)
        column->addWidget(w);
    {
        const ShownTogether together(m_collection);
        for (QWidget* w : above + below)
            w->show();
    }
    connect(m_header, &LibraryCollectionHeader::displayModeChosen, this,
            [this](PromptDisplayMode mode) { m_defaults.setValue(displayModeKey, rawValue(mode)); });
    connect(m_header, &LibraryCollectionHeader::deleteSelectedClicked, this, &LibraryContentView::askDeleteSelected);
}

void LibraryContentView::buildCollection()
{
    // Made hidden behind the spinner: its first list shows in the next turn,
    // so making it and filling it are two turns, not one long one.
    m_content = new LibraryCollectionContent(m_model, m_collection);
    m_content->hide();

    connect(&m_model, &LibraryWindowModel::changed, this, &LibraryContentView::scheduleRefresh);
    connect(&m_model, &LibraryWindowModel::textLimitChanged, this, &LibraryContentView::scheduleRefresh);
    connect(&m_model, &LibraryWindowModel::screenshotPicksChanged, this, &LibraryContentView::scheduleRefresh);
    connect(&m_model, &LibraryWindowModel::selectionChanged, this, &LibraryContentView::scheduleRefresh);
    connect(&m_model, &LibraryWindowModel::openPromptRequested, this, &LibraryContentView::openPromptRequested);
    connect(&m_model, &LibraryWindowModel::actionFailed, this, &LibraryContentView::showError);
    // A recorded hot key shows in the hints at once.
    if (HotkeyManager* hotkeys = HotkeyManager::shared())
        connect(hotkeys, &HotkeyManager::specChanged, this, &LibraryContentView::scheduleRefresh);
    // Colours and names on the cards may come from any setting but the
    // sidebar's own lists and sections.
    connect(&m_defaults, &UserDefaults::changed, m_content, [content = m_content](const QStringList& keys) {
        const auto sidebarOnly = [](const QString& k) {
            return k == QLatin1String("manualCategoriesData") || k == QLatin1String("manualSourcesData")
                || (k.startsWith(QLatin1String("sidebar")) && k.endsWith(QLatin1String("Expanded")));
        };
        if (!std::all_of(keys.cbegin(), keys.cend(), sidebarOnly))
            content->cardDataMayHaveChanged();
    });
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QStringList& keys) {
        if (keys.contains(displayModeKey) || keys.contains(QStringLiteral("kestrum_color_version"))
            || keys.contains(QStringLiteral("appLanguage")) || keys.contains(QStringLiteral("hotkeys"))
            || std::any_of(keys.cbegin(), keys.cend(), [](const QString& k) { return k.startsWith(QLatin1String("hotkey.")); }))
            scheduleRefresh();
    });
}

void LibraryContentView::showCollection()
{
    auto* column = static_cast<QVBoxLayout*>(m_collection->layout());
    column->replaceWidget(m_placeholder, m_content);
    column->setStretchFactor(m_content, 1);
    m_content->show();
    m_placeholder->hide();
    m_placeholder->deleteLater();
    m_placeholder = nullptr;
}

LibraryContentView::~LibraryContentView() = default;

PromptDisplayMode LibraryContentView::displayMode() const
{
    return promptDisplayModeFromRaw(m_defaults.string(displayModeKey, QStringLiteral("comfortable")));
}

void LibraryContentView::setSidebarCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    m_collapseAnimation->stop();
    m_sidebarColumn->setVisible(true);
    m_divider->setVisible(!collapsed);
    m_collapseAnimation->setStartValue(m_sidebarColumn->width());
    m_collapseAnimation->setEndValue(collapsed ? 0 : int(sidebarWidth));
    m_collapseAnimation->start();
    setMinimumSize(collapsed ? 760 : 930, 620);
    LibraryToolbarState::shared().setSidebarCollapsed(collapsed);
    LibraryTitlebarManager::shared().setCollapsed(collapsed);
}

void LibraryContentView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A closed window keeps its rows but computes nothing from them.
    m_model.setShown(false);
}

void LibraryContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.setShown(true);
    // The rows are read while the parts are made.
    m_model.start();
    // The title bar's toolbar is made in a turn of its own.
    QTimer::singleShot(0, this, &LibraryContentView::attachTitlebar);
}

void LibraryContentView::attachTitlebar()
{
    if (!isVisible())
        return; // the next showing attaches it
    HUDWindowManager* host = HUDWindowManager::shared();
    LibraryWindow* window = host ? host->hudWindow() : nullptr;
    if (window && window->isAncestorOf(this))
        LibraryTitlebarManager::shared().attach(m_toggle, window, m_collapsed);
}

bool LibraryContentView::eventFilter(QObject* watched, QEvent* event)
{
    // The sidebar keeps its full width at the column's leading edge.
    if (watched == m_sidebarColumn && event->type() == QEvent::Resize && m_sidebar)
        m_sidebar->setGeometry(0, 0, sidebarWidth, m_sidebarColumn->height());
    return QWidget::eventFilter(watched, event);
}

void LibraryContentView::scheduleRefresh()
{
    // After this turn: the control that caused the change may be a card
    // that the refresh replaces.
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    // The collection first, the sidebar in the turn after: each walks what
    // it shows, and a large library makes the two together a long turn.
    QTimer::singleShot(0, this, [this] {
        if (!std::exchange(m_refreshScheduled, false) || !isBuilt())
            return; // the last part, when made, refreshes everything
        refreshCollection();
        scheduleSidebarRefresh();
    });
}

void LibraryContentView::scheduleSidebarRefresh()
{
    if (std::exchange(m_sidebarRefreshScheduled, true))
        return;
    QTimer::singleShot(0, this, [this] {
        if (std::exchange(m_sidebarRefreshScheduled, false))
            m_sidebar->refresh();
    });
}

void LibraryContentView::refreshNow()
{
    built();
    m_refreshScheduled = false;
    m_sidebarRefreshScheduled = false;
    refreshCollection();
    m_sidebar->refresh();
}

void LibraryContentView::refreshCollection()
{
    const AppLanguage language = m_model.language();
    const PromptDisplayMode mode = displayMode();
    m_header->update(m_model.selection(), m_model.displayed().size(), m_model.selectedScreenshotIDs().size(), mode,
                     language);
    m_header->countPill()->setVisible(!m_model.isLoading()); // not a count of nothing read yet
    m_content->refresh(mode);
    m_hint->setHint(L10n::hotkeys(hintKey(m_model.selection()), language));
    layOutNow(m_collection);
    m_content->fillViewsNow();
}

void LibraryContentView::askDeleteSelected()
{
    const AppLanguage language = m_model.language();
    const qsizetype picks = m_model.selectedScreenshotIDs().size();
    auto* box = new QMessageBox(QMessageBox::Warning, L10n::text(QStringLiteral("deleteSelected"), language),
                                // The table text is data, never a format.
                                L10n::text(QStringLiteral("deleteSelectedConfirm"), language)
                                    .replace(QStringLiteral("%d"), QString::number(picks)),
                                QMessageBox::NoButton, window());
    box->setTextFormat(Qt::PlainText);
    box->addButton(L10n::text(QStringLiteral("cancel"), language), QMessageBox::RejectRole);
    QPushButton* remove = box->addButton(L10n::text(QStringLiteral("delete"), language), QMessageBox::DestructiveRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton* b) {
        if (b == remove)
            m_model.deleteSelectedScreenshots();
    });
    m_message = box;
    box->open();
}

void LibraryContentView::showError(const QString& message)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Kestrum"), message, QMessageBox::Ok, window());
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_message = box;
    box->open();
}

} // namespace kestrum
