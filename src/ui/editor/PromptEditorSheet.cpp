/*
 * Runs the dialog that creates or edits one prompt. The draft is the central state: typing reaches
 * it through the controller's signal, while translation, the template and a late-loaded text write
 * it and push it back into the editor. The two previews are read-only copies made from the draft
 * when they are opened. Code that reads or replaces the draft first syncs it from the editor, and
 * changes end in refreshButtons(), which derives what is enabled. Saving collects draft and
 * categories into a request and closes the sheet only on success.
 */
#include "PromptEditorSheet.h"

#include "DetailPressButton.h"
#include "EditorCategorySection.h"
#include "FormatToolbarButton.h"
#include "MarkdownEditorController.h"
#include "PromptBodyView.h"
#include "PromptEditorTextView.h"
#include "QuickLookParts.h"
#include "core/editor/PromptTranslation.h"
#include "core/editor/SmartPromptTemplate.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/l10n/L10nPlaceholders.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/markdown/MarkdownStyle.h"
#include "core/markdown/TextStyle.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "ui/library/PlainText.h"
#include "ui/theme/SymbolIcon.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrum {

Q_DECLARE_LOGGING_CATEGORY(lcQuickLook)

namespace {

QString t(const char* key, AppLanguage language)
{
    return L10n::text(QString::fromLatin1(key), language);
}

// A single click on a read-only preview goes back to the editor; a drag
// selects its text and stays.
class ClickBack : public QObject {
public:
    // The filter is a child of the widget it watches, so it is deleted with it and the caller need
    // not keep it.
    ClickBack(QWidget* target, std::function<void()> action) : QObject(target), m_action(std::move(action))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Only a plain left press arms the click; one with a modifier, such as Shift to extend
            // a selection, does not.
            m_pressed = mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier;
            m_pressAt = mouse->position();
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // With a drag distance of 10, moving from (10, 10) to (14, 16) gives 4 + 6 = 10 and
            // disarms the click. Moving back does not arm it again.
            if (m_pressed
                && (mouse->position() - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
                m_pressed = false;
            break;
        }
        case QEvent::MouseButtonRelease:
            // Waits until the release has been handled, since the action switches away from the
            // very widget receiving it. With the target as context, the call is dropped if the
            // target is deleted first.
            if (m_pressed && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                QTimer::singleShot(0, parent(), m_action);
            m_pressed = false;
            break;
        default: break;
        }
        // Nothing is swallowed, so the preview still gets its events and text selection works.
        return false;
    }

private:
    std::function<void()> m_action;
    QPointF m_pressAt;
    bool m_pressed = false;
};

} // namespace

// Having a full text at hand counts as seeded, even an empty one; without it the sheet opens blank
// and waits for fullTextLoaded().
PromptEditorSheet::PromptEditorSheet(bool editing, const PromptItem& prompt, const std::optional<QString>& fullText,
                                     QuickLookServices services, QWidget* parent)
    : QDialog(parent), m_editing(editing), m_prompt(prompt), m_services(std::move(services)),
      m_seededFromLoad(fullText.has_value())
{
    m_language = appLanguageOrEnglish(m_services.defaults->string(QStringLiteral("appLanguage"), QStringLiteral("en")));
    if (prompt.annotationData)
        m_annotation = ScreenshotAnnotation::fromJson(*prompt.annotationData);
    // A new prompt starts empty, whatever text was passed in.
    m_openedText = editing ? fullText.value_or(QString()) : QString();
    m_draft = m_openedText;
    // Translation needs both services. Without them m_translation stays null, which keeps the
    // translate button disabled and makes translatePrompt() return at once.
    if (m_services.translator && m_services.recognizer) {
        m_translation = std::make_unique<PromptTranslation>(*m_services.translator, *m_services.recognizer);
        connect(m_translation.get(), &PromptTranslation::translated, this,
                [this](const QString& text, AppLanguage target) {
                    // The result replaces the whole draft, whichever view is open.
                    setDraft(text);
                    m_translateFeedback = L10nPlaceholders::formatArguments(t("translatedTo", m_language),
                                                                            {nativeName(target)});
                    m_translateFailed = false;
                    refreshInfoLine();
                });
        connect(m_translation.get(), &PromptTranslation::failed, this, [this](PromptTranslation::Failure why) {
            // The failure carries no language, so the chosen target is named. It is still the one
            // asked for, as the target menu is disabled during a translation.
            m_translateFeedback = why == PromptTranslation::Failure::unsupportedPair
                                      ? L10nPlaceholders::formatArguments(t("translateUnsupported", m_language),
                                                                          {nativeName(m_target)})
                                      : t("translateFailed", m_language);
            m_translateFailed = true;
            refreshInfoLine();
        });
        connect(m_translation.get(), &PromptTranslation::busyChanged, this, [this] { refreshButtons(); });
    }

    setWindowModality(Qt::WindowModal);
    setWindowTitle(t(editing ? "editPromptTitle" : "createPromptTitle", m_language));
    setMinimumSize(620, 500);
    resize(680, 600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    m_info = new QLabel;
    m_info->setTextFormat(Qt::PlainText);
    m_info->setObjectName(QStringLiteral("infoLine"));
    column->addWidget(m_info);
    // The bar is built before the controller exists; its buttons look the controller up only when
    // clicked.
    column->addWidget(buildFormatBar());
    column->addWidget(buildTextArea(), 1);
    m_categories = new EditorCategorySection(editing, m_prompt, m_annotation, m_services, m_language);
    column->addWidget(m_categories);
    m_error = QuickLookParts::plainLabel(t("conversionFailed", m_language), textStyleFont(TextStyle::caption));
    m_error->setObjectName(QStringLiteral("conversionFailed"));
    m_error->setStyleSheet(QStringLiteral("color: #D92D20;"));
    m_error->hide();
    column->addWidget(m_error);
    column->addWidget(buildFooter());
    // Both calls read widgets made above, so they come last.
    refreshInfoLine();
    refreshButtons();
}

// Defined where PromptTranslation is a complete type, which the unique pointer needs to delete it.
PromptEditorSheet::~PromptEditorSheet() = default;

void PromptEditorSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    qCInfo(lcQuickLook) << "PromptEditor rendered: editingExisting =" << int(m_editing);
}

QWidget* PromptEditorSheet::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(QuickLookParts::plainLabel(t(m_editing ? "editPromptTitle" : "createPromptTitle", m_language),
                              textStyleFont(TextStyle::title2, QFont::DemiBold)));
    row->addStretch(1);
    // Editing gets the translation controls and creating gets the template button.
    // refreshButtons() checks which of them exist before touching them.
    if (m_editing) {
        m_targetMenu = new DetailPressButton(QString(), nativeName(m_target), 30);
        m_targetMenu->setObjectName(QStringLiteral("targetMenu"));
        m_targetMenu->setTrailingSymbol(QStringLiteral("chevron.up.chevron.down"));
        m_targetMenu->setToolTip(PlainText::toolTip(t("translateTargetHint", m_language)));
        connect(m_targetMenu, &QAbstractButton::clicked, this, [this] {
            QMenu menu(this);
            for (AppLanguage language : allAppLanguages()) {
                QAction* action = menu.addAction(PlainText::menuEntry(nativeName(language)));
                if (language == m_target)
                    action->setIcon(SymbolIcon::icon(QStringLiteral("checkmark"), KestrumTheme::primary(palette())));
                // The language is captured by value, because the loop variable is gone by the time
                // an entry is picked.
                connect(action, &QAction::triggered, this, [this, language] { setTranslateTarget(language); });
            }
            menu.exec(m_targetMenu->mapToGlobal(QPoint(0, m_targetMenu->height())));
        });
        row->addWidget(m_targetMenu);
        m_translate = new DetailPressButton(QStringLiteral("character.bubble"), t("translatePrompt", m_language), 30);
        m_translate->setObjectName(QStringLiteral("translateButton"));
        m_translate->setToolTip(PlainText::toolTip(t("translatePromptHint", m_language)));
        connect(m_translate, &QAbstractButton::clicked, this, &PromptEditorSheet::translatePrompt);
        row->addWidget(m_translate);
    } else {
        m_generate = new DetailPressButton(QStringLiteral("wand.and.stars"), t("generatePrompt", m_language), 30);
        m_generate->setObjectName(QStringLiteral("generateButton"));
        connect(m_generate, &QAbstractButton::clicked, this, &PromptEditorSheet::insertSmartTemplate);
        row->addWidget(m_generate);
    }
    return header;
}

QWidget* PromptEditorSheet::buildFormatBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    const auto format = [&](const QString& symbol, const QString& label, const char* help,
                            std::function<void(MarkdownEditorController&)> action) {
        auto* button = new FormatToolbarButton(symbol, label, QString::fromLatin1(help), m_language);
        // The action is copied into the connection, since it must outlive this building function.
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            if (m_controller)
                action(*m_controller);
        });
        m_formatButtons.append(button);
        row->addWidget(button);
    };
    format({}, QStringLiteral("H1"), "formatH1", [](MarkdownEditorController& c) { c.applyHeading(1); });
    format({}, QStringLiteral("H2"), "formatH2", [](MarkdownEditorController& c) { c.applyHeading(2); });
    format({}, QStringLiteral("H3"), "formatH3", [](MarkdownEditorController& c) { c.applyHeading(3); });
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(14);
    row->addWidget(line);
    format(QStringLiteral("bold"), {}, "formatBold", [](MarkdownEditorController& c) { c.toggleBold(); });
    format(QStringLiteral("italic"), {}, "formatItalic", [](MarkdownEditorController& c) { c.toggleItalic(); });
    format(QStringLiteral("strikethrough"), {}, "formatStrikethrough",
           [](MarkdownEditorController& c) { c.toggleStrikethrough(); });
    row->addStretch(1);

    auto* modes = new QFrame;
    modes->setObjectName(QStringLiteral("modes"));
    QColor wash = KestrumTheme::primary(palette());
    wash.setAlphaF(0.04);
    modes->setStyleSheet(QStringLiteral("#modes { background: %1; border-radius: 6px; }").arg(wash.name(QColor::HexArgb)));
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(1);
    const auto mode = [&](const QString& symbol, const char* help, PreviewMode target) {
        auto* button = new FormatToolbarButton(symbol, {}, QString::fromLatin1(help), m_language);
        connect(button, &QAbstractButton::clicked, this, [this, target] { setPreviewMode(target); });
        m_modeButtons.append(button);
        modeRow->addWidget(button);
    };
    // These three must be added in the order of the PreviewMode values: refreshButtons() marks the
    // active button by comparing its index with the mode.
    mode(QStringLiteral("pencil"), "editorMode", PreviewMode::editor);
    mode(QStringLiteral("chevron.left.forwardslash.chevron.right"), "rawMarkdownMode", PreviewMode::rawMarkdown);
    mode(QStringLiteral("eye"), "previewMode", PreviewMode::rendered);
    row->addWidget(modes);
    return bar;
}

QWidget* PromptEditorSheet::buildTextArea()
{
    m_stack = new QStackedWidget;
    m_stack->setMinimumHeight(190);
    m_stack->setObjectName(QStringLiteral("textArea"));
    // The id selector limits the background and border to the stack itself, so the pages inside do
    // not each get a frame.
    m_stack->setStyleSheet(QStringLiteral("#textArea { background: palette(base); border: 1px solid rgba(0,0,0,38); "
                                          "border-radius: 10px; }"));
    m_textView = new PromptEditorTextView;
    if (!m_editing)
        m_textView->setPlaceholderText(t("promptPlaceholder", m_language));
    m_controller = new MarkdownEditorController(m_textView, MarkdownStyle::fromPalette(palette()), this);
    // Loaded before the signal is connected, so the opening text does not count as a change by the
    // user.
    m_controller->replaceAll(m_draft);
    connect(m_controller, &MarkdownEditorController::markdownChanged, this, [this](const QString& markdown) {
        // Compared before the draft is overwritten. A load that set the draft beforehand arrives
        // here with equal text and leaves the touched flag alone; real typing differs and sets it,
        // which later keeps fullTextLoaded() from replacing the user's words.
        if (markdown != m_draft)
            m_draftTouched = true;
        m_draft = markdown;
        refreshButtons();
    });
    m_raw = new QPlainTextEdit;
    m_raw->setReadOnly(true);
    m_raw->setFont(monospacedSystemFont(12));
    m_raw->setFrameShape(QFrame::NoFrame);
    m_rendered = new PromptBodyView;
    m_rendered->setContentsMargins(12, 12, 12, 12);
    // In a scrolling text widget the viewport receives the mouse events, so the filter sits there
    // and not on the widget.
    new ClickBack(m_raw->viewport(), [this] { setPreviewMode(PreviewMode::editor); });
    new ClickBack(m_rendered->viewport(), [this] { setPreviewMode(PreviewMode::editor); });
    m_stack->addWidget(m_textView);
    m_stack->addWidget(m_raw);
    m_stack->addWidget(m_rendered);
    return m_stack;
}

QWidget* PromptEditorSheet::buildFooter()
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto* cancel = new QPushButton(PlainText::menuEntry(t("cancel", m_language)));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    m_save = new QPushButton(PlainText::menuEntry(t(m_editing ? "save" : "addPrompt", m_language)));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &PromptEditorSheet::createPrompt);
    row->addWidget(m_save);
    return footer;
}

// Replaces the draft from code, as after a translation or a template, and marks it as touched so
// that a text loaded later cannot overwrite it. Edits not yet in the draft are lost unless
// syncDraftFromEditor() ran before.
void PromptEditorSheet::setDraft(const QString& markdown)
{
    m_draft = markdown;
    m_draftTouched = true;
    if (m_controller)
        m_controller->replaceAll(markdown);
    // The previews hold copies, so the open one has to be filled again; the other is filled when
    // it is next opened.
    if (m_mode == PreviewMode::rawMarkdown)
        m_raw->setPlainText(m_draft);
    else if (m_mode == PreviewMode::rendered)
        m_rendered->showText(m_draft, false);
    refreshButtons();
}

// Only the editor page can change the text. In the preview modes the draft already is the current
// text and stays as it is.
void PromptEditorSheet::syncDraftFromEditor()
{
    if (m_controller && m_mode == PreviewMode::editor)
        m_draft = m_controller->markdown();
}

void PromptEditorSheet::setPreviewMode(PreviewMode mode)
{
    // Has to run before the mode changes: the sync works only while the mode is still the editor,
    // so switching first would skip it when leaving the editor.
    syncDraftFromEditor();
    m_mode = mode;
    switch (mode) {
    case PreviewMode::editor:
        // Renders only if the editor shows another text, so a mere look at a preview keeps its
        // undo history.
        m_controller->updateFromBinding(m_draft);
        m_stack->setCurrentWidget(m_textView);
        focusEditorAtEnd();
        break;
    case PreviewMode::rawMarkdown:
        m_raw->setPlainText(m_draft);
        m_stack->setCurrentWidget(m_raw);
        break;
    case PreviewMode::rendered:
        m_rendered->showText(m_draft, false);
        m_stack->setCurrentWidget(m_rendered);
        break;
    }
    refreshButtons();
}

void PromptEditorSheet::focusEditorAtEnd()
{
    // Postponed to the next turn of the event loop, after the page switch and the click behind it
    // are done. The guarded pointer covers a view deleted in between.
    QPointer<PromptEditorTextView> view = m_textView;
    QTimer::singleShot(0, this, [view] {
        if (!view)
            return;
        QTextCursor cursor = view->textCursor();
        cursor.movePosition(QTextCursor::End);
        view->setTextCursor(cursor);
        view->setFocus(Qt::OtherFocusReason);
    });
}

// Takes in the text when it arrives after the sheet was opened. It counts once, and only for an
// untouched draft; if the user was faster, the draft stays and the sheet remains unseeded, which
// createPrompt() takes into account.
void PromptEditorSheet::fullTextLoaded(const QString& text)
{
    if (!m_editing || m_seededFromLoad || m_draftTouched)
        return;
    m_seededFromLoad = true;
    m_openedText = text;
    // Set before the editor is filled, so that the change signal sees equal text.
    m_draft = text;
    m_controller->replaceAll(text);
    m_draftTouched = false;
    refreshButtons();
}

QString PromptEditorSheet::infoLine() const
{
    return m_info->text();
}

void PromptEditorSheet::refreshInfoLine()
{
    QColor color = KestrumTheme::primary(palette());
    // Feedback on a translation takes the place of the standing hint until it is cleared, in red
    // for a failure and green for a success.
    if (m_editing && !m_translateFeedback.isEmpty()) {
        m_info->setText(m_translateFeedback);
        m_info->setFont(textStyleFont(TextStyle::caption, QFont::Medium));
        color = m_translateFailed ? QColor(0xD9, 0x2D, 0x20) : QColor(0x1E, 0x9E, 0x4A);
    } else {
        m_info->setText(t(m_editing ? "editTransferInfo" : "transferInfo", m_language));
        m_info->setFont(textStyleFont(TextStyle::caption));
        color.setAlphaF(0.35);
    }
    QPalette p = m_info->palette();
    p.setColor(QPalette::WindowText, color);
    m_info->setPalette(p);
}

// Works out each button's state afresh from mode, draft and services, so it can be called after
// any change and in any order.
void PromptEditorSheet::refreshButtons()
{
    for (FormatToolbarButton* b : m_formatButtons)
        b->setEnabled(m_mode == PreviewMode::editor);
    for (int i = 0; i < m_modeButtons.size(); ++i)
        m_modeButtons[i]->setActive(int(m_mode) == i);
    // A draft of spaces and line breaks alone counts as blank and can be neither saved nor
    // translated.
    const bool blank = m_draft.trimmed().isEmpty();
    if (m_save)
        m_save->setEnabled(!blank);
    if (m_translate) {
        const bool busy = m_translation && m_translation->isBusy();
        m_translate->setBusy(busy);
        m_translate->setEnabled(m_translation && !busy && !blank);
        m_targetMenu->setEnabled(!busy); // the result names the language it was asked for
    }
    if (m_generate) {
        // Without a recognizer the gate is treated as having no text, which disables the button
        // while its tooltip still gives a reason.
        const SmartPromptTemplate::Gate gate =
            m_services.recognizer ? SmartPromptTemplate::gate(m_prompt.ocrText, *m_services.recognizer)
                                  : SmartPromptTemplate::Gate{SmartPromptTemplate::GateKind::noText, {}};
        m_generate->setEnabled(gate.kind == SmartPromptTemplate::GateKind::available);
        m_generate->setToolTip(PlainText::toolTip(SmartPromptTemplate::help(gate, m_language)));
    }
}

void PromptEditorSheet::setTranslateTarget(AppLanguage target)
{
    m_target = target;
    if (m_targetMenu) {
        m_targetMenu->setTitle(nativeName(target));
        // The new name may be wider or narrower, so the layout must ask for the size again.
        m_targetMenu->updateGeometry();
    }
    // The old message speaks of the previous language and would mislead beside the new one.
    m_translateFeedback.clear();
    m_translateFailed = false;
    refreshInfoLine();
}

// Only starts the translation; the text or the failure comes back through the signals connected in
// the constructor. An empty text leaves the info line as it was.
void PromptEditorSheet::translatePrompt()
{
    if (!m_translation)
        return;
    syncDraftFromEditor();
    const PromptTranslation::Start start = m_translation->request(m_draft, m_target);
    if (start == PromptTranslation::Start::emptyText)
        return;
    // Nothing is translated in this case, and the notice is shown in the failure colour.
    if (start == PromptTranslation::Start::sameLanguage) {
        m_translateFeedback = t("translateSameLanguage", m_language);
        m_translateFailed = true;
    } else {
        // Clears the message of an earlier attempt while the new one is running.
        m_translateFeedback.clear();
        m_translateFailed = false;
    }
    refreshInfoLine();
    refreshButtons();
}

void PromptEditorSheet::insertSmartTemplate()
{
    if (!m_services.recognizer)
        return;
    const QString templateText = SmartPromptTemplate::text(m_prompt.ocrText, m_annotation, m_language,
                                                           *m_services.recognizer);
    if (templateText.isEmpty())
        return;
    // The template is appended to the draft, so the latest typing has to be in it first;
    // setDraft() then replaces the editor's content with the sum.
    syncDraftFromEditor();
    setDraft(SmartPromptTemplate::appended(m_draft, templateText));
    setPreviewMode(PreviewMode::editor);
}

// Saves a new prompt as well as an edited one. Returns true after closing the sheet; on failure it
// returns false, and the sheet stays open with the draft and an error line.
bool PromptEditorSheet::createPrompt()
{
    syncDraftFromEditor();
    PromptSaveRequest request;
    request.promptId = m_prompt.id;
    request.isEditing = m_editing;
    request.draft = m_draft;
    // The opening text is passed on only if it was really loaded. Otherwise m_openedText is just
    // an empty placeholder, and the field stays unset so that the two cases can be told apart.
    if (m_editing && m_seededFromLoad)
        request.openedText = m_openedText;
    request.selectedCategoryIDs = m_categories->selectedCategoryIDs();
    request.customCategories = m_categories->customCategories();
    request.pendingCategoryName = m_categories->pendingCategoryName();
    request.annotation = m_annotation;
    ModelContext& context = m_services.store->mainContext();
    // A copy, so the commit function set below serves this one save and leaves the sheet's own
    // services unchanged.
    PromptEditorSave::Services services = m_services.save;
    // The library's rows read this one prompt again, with its new text,
    // rather than the whole library after the commit.
    services.commit = [rows = m_services.libraryRows, &context](const QUuid& id, const std::function<bool()>& work) {
        return LibraryRowsSource::writePrompts(rows, context, {id}, work, true);
    };
    // Taken before the transaction begins: a restore under way finishes first.
    FileStorageManager::WriteAccess access(*m_services.files);
    PromptEditorSave saver(context, *m_services.files, services);
    const PromptSaveResult result = saver.save(request);
    // Done before the check for failure, so the section holds the names from the result even when
    // the sheet stays open for another try.
    m_categories->setCustomCategories(result.customCategories);
    m_conversionError = !result.saved;
    m_error->setVisible(m_conversionError);
    if (!result.saved)
        return false;
    // Emitted before the dialog closes, so listeners have the saved text by the time it is
    // accepted.
    emit saved(result.savedText);
    accept();
    return true;
}

} // namespace kestrum
