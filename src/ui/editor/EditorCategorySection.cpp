/*
 * Shows a prompt's categories and, when editing, its source, and lets the user change them. The
 * state lives in the members (selected keys, custom names, drafts and open flags), and almost
 * every action changes it and then calls rebuild, which throws the body away and builds it anew.
 * When creating, the body is a flow of chips with an input for new names; when editing, it is two
 * similar rows for category and source, each with a menu and a rename field. Category choices stay
 * in this widget, while source choices and renames go through EditorRenames to the store.
 */
#include "EditorCategorySection.h"

#include "core/librarywindow/LibraryRowsSource.h"

#include "core/editor/EditorCategories.h"
#include "core/editor/EditorRenames.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/ModelContext.h"
#include "ui/library/PlainText.h"
#include "ui/library/SymbolView.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrum {

namespace {

QString t(const char* key, AppLanguage language)
{
    return L10n::text(QString::fromLatin1(key), language);
}

// Replaces the colour's alpha; it does not multiply one already there.
QColor faded(const QColor& c, qreal alpha)
{
    QColor r = c;
    r.setAlphaF(alpha);
    return r;
}

// The format is fixed before the text is set, so text that looks like markup is shown as typed.
QLabel* captionLabel(const QString& text, QFont::Weight weight)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont f = textStyleFont(TextStyle::caption);
    f.setWeight(weight);
    label->setFont(f);
    return label;
}

} // namespace

EditorCategorySection::EditorCategorySection(bool editing, const PromptItem& prompt,
                                             const std::optional<ScreenshotAnnotation>& annotation,
                                             const QuickLookServices& services, AppLanguage language, QWidget* parent)
    : QWidget(parent), m_editing(editing), m_prompt(prompt), m_annotation(annotation), m_services(services),
      m_language(language)
{
    // The stored category becomes the first selected key, the one currentCategory reads. When
    // creating, the selection starts empty even if the prompt has a category.
    if (editing && !prompt.category.isEmpty())
        m_selected = {prompt.category};
    // The menus list the library's rows: read now, off the main thread, if
    // no window has asked for them yet.
    if (editing && m_services.libraryRows)
        m_services.libraryRows->request();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    QLabel* categories = captionLabel(t("categories", language), QFont::DemiBold);
    categories->setPalette([&] {
        QPalette p = categories->palette();
        p.setColor(QPalette::WindowText, faded(KestrumTheme::primary(p), 0.55));
        return p;
    }());
    header->addWidget(categories);
    header->addStretch(1);
    if (editing) {
        QLabel* source = captionLabel(t("sourceLabel", language), QFont::DemiBold);
        source->setPalette(categories->palette());
        header->addWidget(source);
    } else {
        auto* autoButton = new QToolButton;
        autoButton->setObjectName(QStringLiteral("autoCategories"));
        autoButton->setAutoRaise(true);
        autoButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        autoButton->setIcon(SymbolIcon::icon(QStringLiteral("sparkles"), KestrumTheme::accent()));
        autoButton->setText(PlainText::menuEntry(t("autoCategories", language)));
        autoButton->setToolTip(PlainText::toolTip(t("autoCategoriesHint", language)));
        autoButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(KestrumTheme::accent().name()));
        connect(autoButton, &QToolButton::clicked, this, &EditorCategorySection::fillAutoCategories);
        header->addWidget(autoButton);
    }
    m_layout->addLayout(header);
    rebuild();
}

QString EditorCategorySection::pendingCategoryName() const
{
    // What has been typed but not added yet. The field's textChanged handler keeps it current, so
    // a caller can still pick up a name the user forgot to add.
    return m_newCategoryName;
}

void EditorCategorySection::setCustomCategories(const QStringList& names)
{
    // Replaces the whole list and drops a half-typed name together with its field.
    m_custom = names;
    m_newCategoryName.clear();
    m_showCategoryInput = false;
    rebuild();
}

QString EditorCategorySection::currentCategory() const
{
    // The first selected key is the main category; with none selected, the prompt's own category
    // stands in.
    return m_selected.isEmpty() ? m_prompt.category : m_selected.first();
}

QString EditorCategorySection::currentSource() const
{
    // Read from the store on each call because chooseSource and the source rename change the
    // source there, not in m_prompt. The prompt's own value serves only when the store no longer
    // finds it.
    if (std::optional<PromptItem> fresh = m_services.store->mainContext().fetchPrompt(m_prompt.id))
        return fresh->sourceApp;
    return m_prompt.sourceApp;
}

void EditorCategorySection::fillAutoCategories()
{
    // The suggestions replace the selection as a whole, including keys the user had kept or
    // removed by hand.
    m_selected = EditorCategories::suggestions(m_annotation, m_prompt.ocrText, m_services.categorize);
    rebuild();
}

void EditorCategorySection::toggleCategory(const QString& key)
{
    EditorCategories::toggle(m_selected, key);
    rebuild();
}

void EditorCategorySection::addCustomCategory()
{
    // The field exists only while the input is open; otherwise the last stored name is used.
    if (m_input)
        m_newCategoryName = m_input->text();
    // A refused name returns without a rebuild, so the field stays open with its text for the user
    // to correct.
    if (!EditorCategories::addCustom(m_custom, m_newCategoryName))
        return;
    m_newCategoryName.clear();
    m_showCategoryInput = false;
    rebuild();
}

void EditorCategorySection::chooseCategory(const QString& key)
{
    // One key replaces whatever was selected. Nothing is written to the store here, unlike in
    // chooseSource.
    m_selected = {key};
    rebuild();
}

void EditorCategorySection::chooseSource(const QString& source)
{
    // The source goes straight to the store; the rebuild then reads it back through currentSource.
    EditorRenames::chooseSource(m_services.store->mainContext(), m_prompt.id, source);
    rebuild();
}

void EditorCategorySection::openCategoryRename()
{
    // The draft must be set before the rebuild, which fills the rename field from it. Starting
    // from the current name lets the user amend it instead of typing it again.
    m_categoryDraft = currentCategory();
    m_renamingCategory = true;
    rebuild();
}

void EditorCategorySection::openSourceRename()
{
    m_sourceDraft = currentSource();
    m_renamingSource = true;
    rebuild();
}

void EditorCategorySection::applyRenameCategory(const QString& draft)
{
    m_categoryDraft = draft;
    // An empty result leaves the selection as it was; otherwise the returned name, which need not
    // equal the draft, becomes the selected key. The field closes in both cases.
    const QString chosen =
        EditorRenames::renameCategory(*m_services.store, *m_services.defaults, currentCategory(), draft, {},
                                      m_services.libraryRows);
    if (!chosen.isEmpty())
        m_selected = {chosen};
    m_renamingCategory = false;
    rebuild();
}

void EditorCategorySection::applyRenameSource(const QString& draft)
{
    m_sourceDraft = draft;
    // The row shows the stored source: drawn again once the library has it.
    EditorRenames::renameSource(*m_services.store, *m_services.defaults, m_prompt.id, currentSource(), draft,
                                [section = QPointer<EditorCategorySection>(this)](bool) {
                                    if (section)
                                        section->rebuild();
                                },
                                m_services.libraryRows);
    m_renamingSource = false;
    rebuild();
}

QList<LibraryRecord> EditorCategorySection::menuRows() const
{
    if (m_services.libraryRows && m_services.libraryRows->hasRows())
        return m_services.libraryRows->records();
    // Until the rows are in: the prompt's own names.
    LibraryRecord own;
    // One made-up record is enough for the menu builders, which then offer at least the names now
    // in use through the same path as the real rows.
    own.category = currentCategory();
    own.sourceApp = currentSource();
    return {own};
}

QStringList EditorCategorySection::categoryMenuEntries() const
{
    return EditorRenames::existingCategories(menuRows(), rawValue(m_language));
}

QStringList EditorCategorySection::sourceMenuEntries() const
{
    // Sources come from two places: the library's rows and the list of manually entered names in
    // the user defaults.
    return EditorRenames::existingSources(
        menuRows(), EditorRenames::manualList(*m_services.defaults, EditorRenames::manualSourcesKey),
        rawValue(m_language));
}

void EditorCategorySection::rebuild()
{
    // The old body is deleted later, not at once, because rebuild is often called from a signal of
    // a button, field or menu inside that body. Deleting it here would destroy the sender while
    // its signal is still being handled.
    if (m_body) {
        m_layout->removeWidget(m_body);
        m_body->deleteLater();
        m_body = nullptr;
    }
    // The field belonged to the old body, so the pointer must not outlive it; buildCreateBlock
    // sets it again if the input is open.
    m_input = nullptr;
    if (m_editing) {
        m_body = new QWidget(this);
        auto* row = new QHBoxLayout(m_body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        // Adding the rows to this layout makes them children of the body, so they go away with it
        // at the next rebuild. The equal stretch gives both the same share of the width.
        row->addWidget(buildEditRow(true), 1, Qt::AlignTop);
        row->addWidget(buildEditRow(false), 1, Qt::AlignTop);
    } else if (!m_selected.isEmpty() || !m_custom.isEmpty() || m_showCategoryInput) {
        // With nothing selected, no custom names and no open input there is no body at all, only
        // the header. The plus button is then absent too, until something such as the automatic
        // suggestions brings the block back.
        m_body = buildCreateBlock();
    }
    if (m_body)
        m_layout->addWidget(m_body);
}

// The result is a QPushButton behind a QWidget pointer. buildCreateBlock casts it back statically
// to connect clicks, so the concrete type must stay a push button.
QWidget* EditorCategorySection::chip(const QString& text, const QString& symbol, bool accentChip)
{
    const QColor tint = accentChip ? KestrumTheme::accent() : KestrumTheme::primary(palette());
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setText(PlainText::menuEntry(text));
    if (!symbol.isEmpty())
        button->setIcon(SymbolIcon::icon(symbol, accentChip ? KestrumTheme::accent() : faded(tint, 0.6)));
    button->setIconSize(QSize(8, 8));
    // The layout direction decides the icon's side: accent chips carry it before the text, the
    // others after it, where the removal cross of a custom name sits.
    button->setLayoutDirection(accentChip ? Qt::LeftToRight : Qt::RightToLeft);
    QFont f = textStyleFont(TextStyle::caption2);
    f.setWeight(QFont::Medium);
    button->setFont(f);
    // The colours are written with their alpha, since the plain form of name() would drop it and
    // paint the faint tints solid.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 10px; "
                                         "padding: 4px 9px; }")
                              .arg(faded(tint, accentChip ? 0.12 : 0.1).name(QColor::HexArgb),
                                   faded(tint, accentChip ? 0.45 : 0.25).name(QColor::HexArgb)));
    return button;
}

QWidget* EditorCategorySection::buildCreateBlock()
{
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("categoryBlock"));
    auto* flow = new FlowLayout(block, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& key : m_selected) {
        // Position decides the rank: the first key gets the star and the main category's tooltip.
        // If it is removed, the next key in the list moves up at the following rebuild.
        const bool main = key == m_selected.first();
        QWidget* c = chip(L10n::category(key, m_language), main ? QStringLiteral("star.fill") : QString(), true);
        c->setToolTip(PlainText::toolTip(t(main ? "mainCategory" : "categoryLabel", m_language)));
        // The key is captured by value. The loop variable refers into m_selected, which
        // toggleCategory changes.
        connect(static_cast<QPushButton*>(c), &QPushButton::clicked, this, [this, key] { toggleCategory(key); });
        flow->addWidget(c);
    }
    for (const QString& name : m_custom) {
        QWidget* c = chip(name, QStringLiteral("xmark"), false);
        c->setToolTip(PlainText::toolTip(t("categoryAdd", m_language)));
        // The name is a copy for the same reason: removing it from m_custom would invalidate a
        // reference into that list during the call.
        connect(static_cast<QPushButton*>(c), &QPushButton::clicked, this, [this, name] {
            EditorCategories::removeCustom(m_custom, name);
            rebuild();
        });
        flow->addWidget(c);
    }
    if (m_showCategoryInput) {
        m_input = new QLineEdit(block);
        m_input->setObjectName(QStringLiteral("addCategoryField"));
        m_input->setPlaceholderText(t("addCategoryPlaceholder", m_language));
        m_input->setFixedWidth(210);
        // The text is restored before textChanged is connected, so the handler does not run for
        // it; that is why the add button's state is worked out separately below.
        m_input->setText(m_newCategoryName);
        auto* add = new QPushButton(PlainText::menuEntry(t("categoryAdd", m_language)), block);
        add->setObjectName(QStringLiteral("addCategoryButton"));
        add->setEnabled(!m_newCategoryName.trimmed().isEmpty());
        // Every keystroke is stored in the member, so a rebuild for another reason, such as a
        // click on a chip, brings the field back with its text.
        connect(m_input, &QLineEdit::textChanged, this, [this, add](const QString& text) {
            m_newCategoryName = text;
            add->setEnabled(!text.trimmed().isEmpty());
        });
        // Return is not held back by the disabled add button, so addCustomCategory also has to
        // cope with a blank name.
        connect(m_input, &QLineEdit::returnPressed, this, &EditorCategorySection::addCustomCategory);
        connect(add, &QPushButton::clicked, this, &EditorCategorySection::addCustomCategory);
        flow->addWidget(m_input);
        flow->addWidget(add);
    } else {
        auto* plus = new QToolButton(block);
        plus->setObjectName(QStringLiteral("showCategoryInput"));
        plus->setAutoRaise(true);
        plus->setFixedSize(18, 18);
        plus->setIcon(SymbolIcon::icon(QStringLiteral("plus"), KestrumTheme::accent()));
        plus->setToolTip(PlainText::toolTip(t("categoryAdd", m_language)));
        plus->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 9px; }")
                                .arg(faded(KestrumTheme::accent(), 0.1).name(QColor::HexArgb),
                                     faded(KestrumTheme::accent(), 0.4).name(QColor::HexArgb)));
        connect(plus, &QToolButton::clicked, this, [this] {
            // The flag has to be set before the rebuild, which creates the field, and the focus
            // can only be given afterwards. This button belongs to the replaced body but lives on
            // until control returns to the event loop.
            m_showCategoryInput = true;
            rebuild();
            if (m_input)
                m_input->setFocus();
        });
        flow->addWidget(plus);
    }
    return block;
}

// One builder serves both rows; the flag picks the value, texts, icons and handlers. A change made
// for one row therefore has to suit the other.
QWidget* EditorCategorySection::buildEditRow(bool category)
{
    auto* holder = new QWidget(this);
    holder->setObjectName(category ? QStringLiteral("categoryRow") : QStringLiteral("sourceRow"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    const QString value = category ? currentCategory() : currentSource();
    // A dash stands in for a missing value and then has no icon. Category keys are translated for
    // display, while source names are shown as stored.
    const QString shown = value.isEmpty() ? QStringLiteral("—") : (category ? L10n::category(value, m_language) : value);
    QWidget* valueChip = chip(shown, value.isEmpty() ? QString() : (category ? QStringLiteral("star.fill") : QStringLiteral("app.badge")),
                              true);
    valueChip->setObjectName(QStringLiteral("valueChip"));
    // A chip is a button, but here it only displays the value. Letting mouse events pass through
    // keeps it from reacting to clicks or hover.
    valueChip->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(valueChip);

    auto* menuButton = new QToolButton(holder);
    menuButton->setObjectName(QStringLiteral("menuButton"));
    menuButton->setAutoRaise(true);
    menuButton->setFixedSize(26, 22);
    menuButton->setIcon(SymbolIcon::icon(QStringLiteral("arrow.triangle.2.circlepath"), KestrumTheme::accent()));
    menuButton->setToolTip(PlainText::toolTip(t(category ? "changeCategory" : "changeSource", m_language)));
    // The menu opens on the press itself; the button has no action of its own.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 5px; } "
                                             "QToolButton::menu-indicator { image: none; }")
                                  .arg(faded(KestrumTheme::accent(), 0.1).name(QColor::HexArgb)));
    auto* menu = new QMenu(menuButton);
    // The entries follow the library: built each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, category] {
        // Clearing also deletes the menu's own actions from the previous opening, and their
        // connections with them, so entries do not pile up.
        menu->clear();
        const QString current = category ? currentCategory() : currentSource();
        const QColor ink = KestrumTheme::primary(palette());
        for (const QString& name : category ? categoryMenuEntries() : sourceMenuEntries()) {
            // Only the label is translated. The handler below captures the raw name, so the
            // displayed wording does not end up as the chosen category.
            const QString text = PlainText::menuEntry(category ? L10n::category(name, m_language) : name);
            QAction* action = menu->addAction(text);
            // Case is ignored, so an entry "design" is ticked when the current value is "Design".
            if (name.compare(current, Qt::CaseInsensitive) == 0)
                action->setIcon(SymbolIcon::icon(QStringLiteral("checkmark"), ink));
            connect(action, &QAction::triggered, this, [this, name, category] {
                if (category)
                    chooseCategory(name);
                else
                    chooseSource(name);
            });
        }
        menu->addSeparator();
        QAction* rename = menu->addAction(SymbolIcon::icon(QStringLiteral("pencil"), ink),
                                          PlainText::menuEntry(t(category ? "renameCategory" : "renameSource", m_language)));
        connect(rename, &QAction::triggered, this, category ? &EditorCategorySection::openCategoryRename
                                                            : &EditorCategorySection::openSourceRename);
    });
    menuButton->setMenu(menu);
    top->addWidget(menuButton);
    top->addStretch(1);
    column->addLayout(top);

    // Each row has its own flag and draft, so both rename fields can be open side by side.
    if (category ? m_renamingCategory : m_renamingSource) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* field = new QLineEdit(holder);
        field->setObjectName(QStringLiteral("renameField"));
        field->setMaximumWidth(220);
        field->setPlaceholderText(t(category ? "renameCategoryHint" : "renameSourceHint", m_language));
        field->setText(category ? m_categoryDraft : m_sourceDraft);
        auto* save = new QPushButton(PlainText::menuEntry(t("save", m_language)), holder);
        save->setObjectName(QStringLiteral("renameSave"));
        // Blank is judged by the same trimming helper that EditorRenames offers, for the initial
        // text as well as for later edits.
        const auto blank = [](const QString& s) { return EditorRenames::trimBlanks(s).isEmpty(); };
        save->setEnabled(!blank(field->text()));
        auto* cancel = new QPushButton(PlainText::menuEntry(t("cancel", m_language)), holder);
        cancel->setFlat(true);
        // The draft follows the typing because any rebuild recreates the field. Choosing a source
        // while a category rename is open, for example, would otherwise lose the new name.
        connect(field, &QLineEdit::textChanged, this, [this, save, blank, category](const QString& text) {
            (category ? m_categoryDraft : m_sourceDraft) = text;
            save->setEnabled(!blank(text));
        });
        // Shared by Return and the save button. Return gets here even while the button is
        // disabled, so a blank draft can reach the rename functions. The text is read from the
        // field at that moment.
        const auto apply = [this, field, category] {
            if (category)
                applyRenameCategory(field->text());
            else
                applyRenameSource(field->text());
        };
        connect(field, &QLineEdit::returnPressed, this, apply);
        connect(save, &QPushButton::clicked, this, apply);
        // Cancelling only closes the field. The abandoned draft remains in its member but is
        // overwritten with the current name when the rename is opened again.
        connect(cancel, &QPushButton::clicked, this, [this, category] {
            (category ? m_renamingCategory : m_renamingSource) = false;
            rebuild();
        });
        row->addWidget(field);
        row->addWidget(save);
        row->addWidget(cancel);
        row->addStretch(1);
        column->addLayout(row);
    }
    return holder;
}

} // namespace kestrum
