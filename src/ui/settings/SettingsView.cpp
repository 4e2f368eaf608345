/*
 * Builds the settings page once, in the constructor, with empty titles, and leaves the texts to a
 * separate pass that runs at the end of construction and again when the "appLanguage" key changes.
 * That pass needs the launch row and the subtitle to exist, and finds each hot-key title by
 * matching the action stored beside the row with the spec table. The launch switch works in a
 * loop: its request goes to the model, and the model's signals set the switch and show or hide the
 * error line. The languages sheet is made on demand and tracked by a guarded pointer.
 */
#include "SettingsView.h"

#include "core/hotkeys/HotkeyManager.h"
#include "core/l10n/L10n.h"
#include "core/settings/LaunchAtLoginModel.h"
#include "core/settings/UserDefaults.h"
#include "ui/library/CardPalette.h"
#include "ui/library/SymbolView.h"
#include "ui/settings/AILanguagesSheet.h"
#include "ui/settings/GreenRedToggle.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/UiText.h"
#include "ui/theme/KestrumLogo.h"
#include "ui/windows/HotkeyRecorderButton.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrum {

namespace {

// One hot-key row: the symbol is read once, when the row is built, while the title key is looked
// up again on each retranslation.
struct HotkeyRowSpec {
    HotkeyAction action;
    const char* titleKey;
    const char* symbol;
};

// The order here is the order on screen. The constructor reads indices 0 to 5, so the table must
// keep at least six entries, and a seventh would get no row.
const HotkeyRowSpec hotkeyRowSpecs[] = {
    {HotkeyAction::copyPrompt, "copyPrompt", "doc.on.doc"},
    {HotkeyAction::copyTextPhoto, "copyTextPhotoHotkey", "text.below.photo"},
    {HotkeyAction::screenCapture, "screenCaptureHotkey", "camera.viewfinder"},
    {HotkeyAction::hudToggle, "openKestrumHotkey", "arrow.up.doc"},
    {HotkeyAction::hudDismiss, "closeKestrumHotkey", "xmark"},
    {HotkeyAction::openSettings, "openSettingsHotkey", "gearshape"},
};

// The whole languages row is one flat button.
class RowButton : public QAbstractButton {
public:
    explicit RowButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the pointer enters or leaves; the painting below
        // depends on that, since it checks the hover state.
        setAttribute(Qt::WA_Hover);
    }
    // The size comes from the layout installed on the button; without one, the invalid QSize means
    // no preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Black at alpha 10 of 255, about 4 percent, so the hover tint stays faint behind the
        // row's own widgets.
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawRoundedRect(QRectF(rect()).adjusted(-4, -2, 4, 2), 6, 6);
    }
};

// The logo on its rounded tile with a soft shadow.
QWidget* logoTile(QWidget* parent)
{
    auto* logo = new KestrumLogo(true, parent);
    logo->setFixedSize(56, 56);
    auto* shadow = new QGraphicsDropShadowEffect(logo);
    shadow->setColor(QColor(0, 0, 0, 41));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    // The logo takes ownership of the effect and deletes it with itself.
    logo->setGraphicsEffect(shadow);
    return logo;
}

} // namespace

// The languages service is kept as a plain pointer and used when the sheet is opened, so it must
// live as long as the sheet can be opened from here.
SettingsView::SettingsView(HotkeyManager* hotkeys, AILanguageSupportService* languages, AutostartEntry autostart,
    QWidget* parent)
    : QScrollArea(parent)
    , m_languages(languages)
    , m_launchAtLogin(new LaunchAtLoginModel(std::move(autostart), this))
{
    setFrameShape(QFrame::NoFrame);
    // The column follows the width of the viewport, which matters because horizontal scrolling is
    // switched off in the next step.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    // Launch at login.
    m_switch = new GreenRedToggle(column);
    m_switch->setObjectName(QStringLiteral("launchAtLoginSwitch"));
    // The stored state is set before the signals are connected, so showing it cannot come back to
    // the model as a request.
    m_switch->setOn(m_launchAtLogin->isEnabled());
    m_launchRow = new SettingsRow(QStringLiteral("power"), m_switch, column);
    layout->addWidget(m_launchRow);
    // The explicit red is a valid colour, so the label helper ignores the opacity given here.
    m_launchError = UiText::label(QString(), 11, QFont::Normal, 1.0, column, QColor(220, 53, 42));
    m_launchError->setObjectName(QStringLiteral("launchAtLoginError"));
    m_launchError->setWordWrap(true);
    m_launchError->setContentsMargins(30, 0, 0, 0);
    m_launchError->hide();
    layout->addWidget(m_launchError);
    connect(m_switch, &GreenRedToggle::switchRequested, m_launchAtLogin, &LaunchAtLoginModel::setEnabled);
    connect(m_launchAtLogin, &LaunchAtLoginModel::enabledChanged, m_switch, &GreenRedToggle::setOn);
    // The signal's value is dropped by the connection, so a change in either direction clears an
    // earlier error.
    connect(m_launchAtLogin, &LaunchAtLoginModel::enabledChanged, m_launchError, &QWidget::hide);
    connect(m_launchAtLogin, &LaunchAtLoginModel::changeFailed, this, [this](const QString& reason) {
        m_launchError->setText(L10n::text(QStringLiteral("launchAtLoginFailed"), currentAppLanguage())
                                   .replace(QStringLiteral("{name}"), reason));
        m_launchError->show();
    });

    // The hot keys, in two groups of three.
    if (hotkeys) {
        for (int group = 0; group < 2; ++group) {
            layout->addWidget(UiText::divider(Qt::Horizontal, 0.15, column));
            auto* box = new QVBoxLayout;
            box->setSpacing(10);
            // Group 0 takes specs 0 to 2 and group 1 takes specs 3 to 5, so the second box starts
            // with hudToggle.
            for (int i = group * 3; i < group * 3 + 3; ++i) {
                const HotkeyRowSpec& spec = hotkeyRowSpecs[i];
                auto* field = new HotkeyRecorderButton(*hotkeys, spec.action, column);
                field->setObjectName(QStringLiteral("hotkey-") + caseName(spec.action));
                auto* row = new SettingsRow(QString::fromLatin1(spec.symbol), field, column);
                // The action is stored with its row because the row itself does not know which
                // title key belongs to it.
                m_hotkeyRows.append({spec.action, row});
                box->addWidget(row);
            }
            layout->addLayout(box);
        }
    }

    // The languages sheet.
    if (languages) {
        layout->addWidget(UiText::divider(Qt::Horizontal, 0.15, column));
        auto* button = new RowButton(column);
        button->setObjectName(QStringLiteral("languagesRow"));
        auto* inner = new QHBoxLayout(button);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(10);
        m_languagesRow = new SettingsRow(QStringLiteral("brain.head.profile"), nullptr, button);
        // The row and the chevron let mouse events through, so a click anywhere on them reaches
        // the button that covers the whole line.
        m_languagesRow->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(m_languagesRow, 1);
        auto* chevron = new SymbolView(QStringLiteral("chevron.right"), 10, CardPalette::tertiary(palette()), button);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(chevron);
        connect(button, &QAbstractButton::clicked, this, &SettingsView::openLanguagesSheet);
        m_languagesButton = button;
        layout->addWidget(button);
    }

    // About.
    layout->addWidget(UiText::divider(Qt::Horizontal, 0.15, column));
    auto* about = new QHBoxLayout;
    about->setSpacing(14);
    about->addWidget(logoTile(column));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto* title = UiText::label(QStringLiteral("KESTRUM PRO"), 22, QFont::Bold, 1.0, column);
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    title->setFont(titleFont);
    titles->addWidget(title);
    m_subtitle = UiText::label(QString(), 11, QFont::Normal, CardPalette::secondaryOpacity, column);
    m_subtitle->setObjectName(QStringLiteral("aboutSubtitle"));
    titles->addWidget(m_subtitle);
    about->addLayout(titles);
    about->addStretch(1);
    layout->addLayout(about);
    // Takes up spare height, so the content stays at the top of a tall window.
    layout->addStretch(1);

    setWidget(column);
    // Gives the rows their first titles; it must come after the launch row and the subtitle are
    // created, as both are used without a null check.
    retranslate();
    connect(&UserDefaults::shared(), &UserDefaults::changed, this, [this](const QStringList& keys) {
        if (keys.contains(QStringLiteral("appLanguage")))
            retranslate();
    });
}

SettingsView::~SettingsView() = default;

QString SettingsView::applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("1.0") : version;
}

QString SettingsView::aboutSubtitleText(const QString& version, AppLanguage language)
{
    return L10n::text(QStringLiteral("appSubtitle"), language) + QStringLiteral(" · ")
        + L10n::text(QStringLiteral("version"), language) + QLatin1Char(' ') + version + QStringLiteral(" · ")
        + L10n::text(QStringLiteral("beta"), language);
}

void SettingsView::retranslate()
{
    const AppLanguage language = currentAppLanguage();
    m_launchRow->setTitle(L10n::text(QStringLiteral("launchAtLogin"), language));
    for (const auto& [action, row] : m_hotkeyRows) {
        for (const HotkeyRowSpec& spec : hotkeyRowSpecs) {
            if (spec.action == action)
                row->setTitle(L10n::text(QString::fromLatin1(spec.titleKey), language));
        }
    }
    if (m_languagesRow)
        m_languagesRow->setTitle(L10n::text(QStringLiteral("aiLanguages"), language));
    m_subtitle->setText(aboutSubtitleText(applicationVersion(), language));

    // Longer titles (Russian, German) widen the shared column instead of
    // being cut.
    const QList<SettingsRow*> rows = findChildren<SettingsRow*>();
    int widest = 0;
    // The titles must be set before this, since the hints depend on them. With hints of 150, 210
    // and 190, each row gets 210; the search is recursive, so the languages row inside its button
    // is counted too.
    for (const SettingsRow* row : rows)
        widest = std::max(widest, row->titleWidthHint());
    for (SettingsRow* row : rows)
        row->setTitleWidth(widest);
}

AILanguagesSheet* SettingsView::languagesSheet() const
{
    return m_sheet;
}

void SettingsView::openLanguagesSheet()
{
    if (!m_languages)
        return;
    // A second click brings the open sheet forward instead of stacking another one on it.
    if (m_sheet) {
        m_sheet->raise();
        m_sheet->activateWindow();
        return;
    }
    auto* sheet = new AILanguagesSheet(*m_languages, currentAppLanguage(), window());
    // Closing deletes the sheet, which resets the guarded pointer to null, so the next click
    // builds a new one in the language of that moment.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    // Returns at once, unlike exec(), and blocks just the parent window.
    sheet->open();
}

} // namespace kestrum
