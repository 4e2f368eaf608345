/*
 * Lays out four icon buttons at the left of a row and turns their clicks into signals, except for
 * the globe, which opens the language menu. Choosing a language only emits languageChosen. The
 * owner reports the current language through setLanguage(), which moves the check mark.
 */
#include "SidebarBottomBar.h"

#include "SidebarIconButton.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>

namespace kestrum {

// The order of this list is the order of the menu, and a language missing here cannot be chosen.
QList<std::pair<AppLanguage, QString>> SidebarBottomBar::languageNames()
{
    return {{AppLanguage::ru, QStringLiteral("Русский")}, {AppLanguage::en, QStringLiteral("English")},
            {AppLanguage::de, QStringLiteral("Deutsch")}, {AppLanguage::fr, QStringLiteral("Français")},
            {AppLanguage::es, QStringLiteral("Español")}, {AppLanguage::it, QStringLiteral("Italiano")}};
}

SidebarBottomBar::SidebarBottomBar(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 9, 6, 9);
    row->setSpacing(4);
    const SidebarIconButton::Look look{24, 13, 6, Qt::transparent, false};
    m_settings = new SidebarIconButton(QStringLiteral("gearshape"), look, this);
    m_backup = new SidebarIconButton(QStringLiteral("externaldrive.connected.to.line.below"), look, this);
    m_globe = new SidebarIconButton(QStringLiteral("globe"), look, this);
    m_statistics = new SidebarIconButton(QStringLiteral("chart.bar"), look, this);
    for (SidebarIconButton* b : {m_settings, m_backup, m_globe, m_statistics})
        row->addWidget(b);
    // The stretch takes up the spare width, so the buttons stay together at the left.
    row->addStretch(1);

    m_menu = new QMenu(this);
    auto* group = new QActionGroup(m_menu);
    // Checking one language unchecks the one before it.
    group->setExclusive(true);
    for (const auto& [language, name] : languageNames()) {
        QAction* action = m_menu->addAction(name);
        action->setCheckable(true);
        // The raw value is what setLanguage() compares to find the entry to check.
        action->setData(rawValue(language));
        group->addAction(action);
        // triggered comes from the user's choice and not from setChecked(), so setLanguage() does
        // not emit languageChosen back.
        connect(action, &QAction::triggered, this, [this, language = language] { emit languageChosen(language); });
    }
    connect(m_settings, &QAbstractButton::clicked, this, &SidebarBottomBar::settingsClicked);
    connect(m_backup, &QAbstractButton::clicked, this, &SidebarBottomBar::backupsClicked);
    connect(m_statistics, &QAbstractButton::clicked, this, &SidebarBottomBar::statisticsClicked);
    // The bar is at the foot of the sidebar, so the menu opens upwards. A menu 150 high starts 152
    // above the globe's top, which leaves a gap of 2.
    connect(m_globe, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_globe->mapToGlobal(QPoint(0, -m_menu->sizeHint().height() - 2))); });
}

void SidebarBottomBar::setLanguage(AppLanguage language)
{
    // Each entry is set, so a language without an entry leaves none checked.
    for (QAction* action : m_menu->actions())
        action->setChecked(action->data().toString() == rawValue(language));
}

} // namespace kestrum
