/*
 * Shows one stored prompt and carries out the actions on it. m_prompt is the working copy: the
 * constructor fetches it, the toggles and the rating change it and write it back through
 * savePrompt(), and storeChanged() replaces it with the store's record. The text and picture come
 * separately from loadFullContent(), which reads them in the background and hands them to the
 * body, photo panel and sheet that exist when they arrive. rebuild() discards the whole content
 * and makes it again from these members, so state that must outlast a rebuild has to be kept in
 * the view, not in a widget.
 */
#include "QuickLookView.h"

#include "DetailPressButton.h"
#include "PhotoPanel.h"
#include "PromptBodyView.h"
#include "PromptEditorSheet.h"
#include "QuickLookParts.h"
#include "ScreenshotInfoPanel.h"
#include "SourceIconResolver.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/capture/ScreenshotAnnotation.h"
#include "core/editor/PhotoExport.h"
#include "core/editor/ScreenshotDetailModel.h"
#include "core/l10n/CategoryIconManager.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/markdown/TextStyle.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ImageChangeNotifier.h"
#include "core/store/ModelContext.h"
#include "core/store/PromptActionService.h"
#include "ui/library/CardGhostCopyButton.h"
#include "ui/library/CardToolbarIconButton.h"
#include "ui/library/StarRatingView.h"
#include "ui/library/SymbolView.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

Q_LOGGING_CATEGORY(lcQuickLook, "kestrum.editor")

namespace {

// What one background load brings back. A QImage can be made off the GUI thread, which a QPixmap
// in general cannot. A member stays empty when the prompt has no such path.
struct LoadedFiles {
    std::optional<QString> text;
    std::optional<QImage> image;
};

} // namespace

QuickLookView::QuickLookView(const QUuid& promptId, QuickLookServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services))
{
    // Set before the fetch, so that a prompt that could not be read still has its id and
    // storeChanged() can look for it again later.
    m_prompt.id = promptId;
    if (std::optional<PromptItem> p = m_services.store->mainContext().fetchPrompt(promptId))
        m_prompt = *p;
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, KestrumTheme::windowBackground());
    setPalette(pal);
    // The same numbers as QuickLookManager::minimumSize; a change to one needs the other to
    // follow.
    setMinimumSize(920, 500);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(m_services.store, &AppModelContainer::changed, this, &QuickLookView::storeChanged);
    connect(&ImageChangeNotifier::shared(), &ImageChangeNotifier::imageDidChange, this, &QuickLookView::imageChanged);
    connect(m_services.defaults, &UserDefaults::changed, this, [this](const QStringList& keys) {
        if (keys.contains(QStringLiteral("appLanguage")))
            rebuild();
    });
    // The page is built first and without text or picture; the load fills it in later. The order
    // matters because the completion step writes into the widgets that rebuild() creates.
    rebuild();
    loadFullContent();
}

QuickLookView::~QuickLookView() = default;

AppLanguage QuickLookView::language() const
{
    return appLanguageOrEnglish(m_services.defaults->string(QStringLiteral("appLanguage"), QStringLiteral("en")));
}

QWidget* QuickLookView::headerButton(const QString& symbol) const
{
    // Gives null for a symbol that the present header lacks. The key follows the state: the
    // favourite button is found under "heart.fill" when set and under "heart" when not.
    return m_headerButtons.value(symbol);
}

void QuickLookView::loadFullContent()
{
    // Numbers the loads so that a late result can be recognised: if load 1 is still running when
    // load 2 starts, the counter stands at 2 and the result of load 1 is dropped.
    const quint64 generation = ++m_loadGeneration;
    FileStorageManager* files = m_services.files;
    // The worker gets copies of the paths and no pointer to the view, because m_prompt may change
    // or the view may go while it reads. The file manager is used by pointer and has to outlive
    // the load.
    const std::optional<QString> textPath = m_prompt.textFilePath;
    const std::optional<QString> imagePath = m_prompt.imageFilePath;
    const QFuture<LoadedFiles> load = QtConcurrent::run(backgroundPool(), [files, textPath, imagePath] {
        LoadedFiles loaded;
        if (textPath)
            loaded.text = files->loadText(*textPath);
        if (imagePath)
            loaded.image = files->loadImage(*imagePath);
        return loaded;
    });
    // Never inside the constructor, even for a load that is done at once.
    thenLater(load, this, [this, generation](const LoadedFiles& loaded) {
        // Only the newest load counts: an older, slower one never wins.
        if (generation != m_loadGeneration)
            return;
        // A missing or unreadable file ends as an empty text or a null image, and m_loaded is
        // still set. From then on openEditor() passes that empty text on as the real one instead
        // of saying that none has arrived.
        m_fullText = loaded.text.value_or(QString());
        m_fullImage = loaded.image.value_or(QImage());
        m_loaded = true;
        if (m_body)
            m_body->showText(m_fullText, m_showRaw);
        if (m_photo)
            m_photo->setImage(m_fullImage);
        if (m_sheet)
            m_sheet->fullTextLoaded(m_fullText);
        emit contentLoaded();
    });
}

// Brings the view in line after a change in the store. The prompt is fetched again and compared
// with the working copy, and the page is only rebuilt when a compared field differs.
void QuickLookView::storeChanged()
{
    std::optional<PromptItem> fresh = m_services.store->mainContext().fetchPrompt(m_prompt.id);
    // An empty result has two meanings, told apart by lastError(): without an error the record is
    // gone and the view asks to be closed; with one the read failed, and the page stays as it is.
    if (!fresh) {
        // Deleted elsewhere (or unreadable): nothing here may write to it again.
        if (m_services.store->mainContext().lastError().isEmpty()) {
            // The sheet is closed first and by reject(), so its draft is dropped and not saved to
            // a record that no longer exists.
            if (m_sheet)
                m_sheet->reject();
            emit dismissRequested();
        }
        return;
    }
    const bool filesMoved = fresh->textFilePath != m_prompt.textFilePath
                            || fresh->imageFilePath != m_prompt.imageFilePath;
    // An action of this view changes m_prompt before it saves, so the store's signal for that save
    // finds equal values and causes no second rebuild. Without this test each change to some other
    // prompt would also rebuild the page and lose its scroll position.
    const bool same = fresh->title == m_prompt.title && fresh->category == m_prompt.category
                      && fresh->sourceApp == m_prompt.sourceApp && fresh->captureTypeRaw == m_prompt.captureTypeRaw
                      && fresh->tagsStorage == m_prompt.tagsStorage && fresh->clickCount == m_prompt.clickCount
                      && fresh->rating == m_prompt.rating && fresh->isFavorite == m_prompt.isFavorite
                      && fresh->isArchived == m_prompt.isArchived && fresh->annotationData == m_prompt.annotationData
                      && !filesMoved;
    m_prompt = *fresh;
    if (same)
        return;
    // The rebuilt page shows the old text and picture until the new files are read; only moved
    // paths make that second read necessary.
    rebuild();
    if (filesMoved)
        loadFullContent();
}

void QuickLookView::imageChanged(const QString& path)
{
    // The picture's file can be rewritten under the same path. storeChanged() compares paths and
    // would see no difference, so this signal starts the new load.
    if (m_prompt.imageFilePath && *m_prompt.imageFilePath == path)
        loadFullContent();
}

// Writes the whole working copy, not a single field, so a caller has to change m_prompt before
// calling.
void QuickLookView::savePrompt()
{
    // Immediate actions: a failed save is left as it is, the view follows the store.
    // The library's rows read this prompt again, not the whole library.
    ModelContext& context = m_services.store->mainContext();
    if (!LibraryRowsSource::writePrompts(m_services.libraryRows, context, {m_prompt.id},
                                         [&] { return context.updatePrompt(m_prompt); }))
        qCWarning(lcQuickLook) << "saving a prompt action failed:" << context.lastError();
}

void QuickLookView::setShowRawPrompt(bool raw)
{
    // Kept in the view and not in the store, so it lasts through rebuilds and ends with this view.
    // The rebuild renews the body and the active look of the button together.
    m_showRaw = raw;
    rebuild();
}

// Reads the text file anew and does not use m_fullText, so copying works even before the
// background load has finished. The result goes back to the copy button as the outcome of its
// action.
bool QuickLookView::copyPrompt()
{
    // The title is not the prompt: without its text the copy fails.
    if (!m_prompt.textFilePath || !m_services.files->loadText(*m_prompt.textFilePath))
        return false;
    PromptActionService::copyPrompt(m_prompt, *m_services.files, *QGuiApplication::clipboard());
    savePrompt();
    return true;
}

void QuickLookView::toggleFavorite()
{
    m_prompt.isFavorite = !m_prompt.isFavorite;
    savePrompt();
    // Needed although the store already has the value: the button's symbol, help text and key in
    // m_headerButtons all depend on the flag.
    rebuild();
}

void QuickLookView::toggleArchived()
{
    m_prompt.isArchived = !m_prompt.isArchived;
    savePrompt();
    rebuild();
}

void QuickLookView::updateRating(int rating)
{
    m_prompt.rating = rating;
    savePrompt();
    // The rating appears only in the star row, so that one widget is updated in place and the rest
    // of the page, with its scroll position, stays.
    if (m_rating)
        m_rating->setRating(rating);
}

// Asks, deletes, then requests closing. It returns false both when the user declines and when the
// delete fails; only a failure shows a message.
bool QuickLookView::deletePrompt()
{
    const bool confirmed = m_services.confirmDelete ? m_services.confirmDelete(this, language()) : [this] {
        QMessageBox box(QMessageBox::Warning, L10n::text(QStringLiteral("delete"), language()), QString(),
                        QMessageBox::NoButton, this);
        box.setTextFormat(Qt::PlainText);
        box.setText(L10n::text(QStringLiteral("delete"), language()));
        QPushButton* cancel = box.addButton(L10n::text(QStringLiteral("cancel"), language()), QMessageBox::RejectRole);
        QPushButton* remove = box.addButton(L10n::text(QStringLiteral("delete"), language()),
                                            QMessageBox::DestructiveRole);
        // Cancel is the default, so pressing Enter at once deletes nothing. Only a click on the
        // delete button counts as consent; closing the box in another way gives a different button
        // or none.
        box.setDefaultButton(cancel);
        box.exec();
        return box.clickedButton() == remove;
    }();
    if (!confirmed)
        return false;
    QString error;
    ModelContext& context = m_services.store->mainContext();
    const QUuid id = m_prompt.id;
    // Passed to the delete as the way to run its store work, so the library's rows are told of
    // this one id, by the same route as in savePrompt().
    const auto commit = [rows = m_services.libraryRows, &context, id](const std::function<bool()>& work) {
        return LibraryRowsSource::writePrompts(rows, context, {id}, work);
    };
    if (!PromptActionService::deletePrompts(context, *m_services.files, {id}, &error, commit)) {
        // The record and every file stay; the user is told.
        qCWarning(lcQuickLook) << "deleting a prompt failed:" << error;
        const QString message = L10n::text(QStringLiteral("deletePromptFailed"), language());
        if (m_services.warn)
            m_services.warn(this, message);
        else
            QMessageBox::warning(this, L10n::text(QStringLiteral("delete"), language()), message);
        return false;
    }
    // storeChanged() may send this too when it finds the record gone, so a receiver has to cope
    // with getting it twice.
    emit dismissRequested();
    return true;
}

void QuickLookView::startEditingPrompt()
{
    qCInfo(lcQuickLook).noquote() << "Editor opened in EDIT mode (pencil) — prompt"
                                  << m_prompt.id.toString(QUuid::WithoutBraces);
    openEditor(true);
}

void QuickLookView::startCreatingPrompt()
{
    qCInfo(lcQuickLook) << "Editor opened in CREATE mode (screenshot → add prompt)";
    openEditor(false);
}

// Opens the sheet for both modes and takes over what it leaves behind. open() returns at once, so
// the results arrive through the two connections made before it.
void QuickLookView::openEditor(bool editing)
{
    if (m_sheet)
        m_sheet->deleteLater();
    // Without a finished load the sheet gets no text at all, which is not the same as an empty
    // text: loadFullContent() then delivers it through fullTextLoaded().
    m_sheet = new PromptEditorSheet(editing, m_prompt, m_loaded ? std::optional<QString>(m_fullText) : std::nullopt,
                                    m_services, this);
    m_sheet->setTranslateTarget(m_translateTarget);
    // The chosen translation language is kept when the sheet ends, saved or not, so the next sheet
    // opened from this view starts with it.
    connect(m_sheet, &QDialog::finished, this, [this, sheet = m_sheet] {
        if (sheet)
            m_translateTarget = sheet->translateTarget();
    });
    // Uses the saved text directly instead of reading the file back. The record is fetched again
    // because saving can change more than the text: after CREATE it is a text-with-screenshot
    // prompt, and rebuild() then picks the page with photo and text. If the fetch fails, the
    // earlier copy stays.
    connect(m_sheet, &PromptEditorSheet::saved, this, [this](const QString& text) {
        m_fullText = text;
        if (std::optional<PromptItem> fresh = m_services.store->mainContext().fetchPrompt(m_prompt.id))
            m_prompt = *fresh;
        rebuild();
    });
    m_sheet->open();
}

void QuickLookView::downloadImage()
{
    // True while the picture is still loading as well as when there is none; in both cases no
    // dialog opens.
    if (m_fullImage.isNull())
        return;
    const AppLanguage lang = language();
    const QString suggested = PhotoExport::suggestedFileName(m_prompt.title, m_prompt.id);
    QString path;
    if (m_services.choosePhotoPath) {
        path = m_services.choosePhotoPath(this, suggested, lang);
    } else {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        path = QFileDialog::getSaveFileName(this, L10n::text(QStringLiteral("downloadPhoto"), lang),
                                            folder + u'/' + suggested, QStringLiteral("JPEG (*.jpg *.jpeg)"));
    }
    if (path.isEmpty())
        return;
    // Both sources are handed to the export: the path of the stored file, if the prompt has one,
    // and the picture already decoded in memory.
    const std::optional<QString> stored = m_prompt.imageFilePath ? m_services.files->confinedPath(*m_prompt.imageFilePath)
                                                                 : std::nullopt;
    const std::optional<QByteArray> bytes = PhotoExport::bytesToWrite(stored, m_fullImage);
    // Having no bytes to write and failing to write them end in the same message, since the user
    // is left without the photo either way.
    if (!bytes || !PhotoExport::write(path, *bytes)) {
        const QString message = L10n::text(QStringLiteral("photoSaveFailed"), lang);
        if (m_services.warn)
            m_services.warn(this, message);
        else
            QMessageBox::warning(this, message, message);
    }
}

// Replaces everything below the view's own layout. Text and picture are taken from the members, so
// nothing is read from disk here.
void QuickLookView::rebuild()
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        // Deleted later because the call often comes from a button inside this content, as with
        // the favourite toggle; deleting it at once would destroy the button while its click is
        // still being handled.
        m_content->deleteLater();
    }
    m_headerButtons.clear();
    // These point into the content being discarded. Clearing them keeps a load that finishes later
    // from reaching deleted widgets, and a page without a body or photo leaves its pointer null.
    m_photo = nullptr;
    m_body = nullptr;
    m_rating = nullptr;
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const PromptCaptureType type = m_prompt.captureType();
    const bool screenshot = type == PromptCaptureType::screenshot;
    column->addWidget(buildHeader(screenshot));
    column->addWidget(QuickLookParts::divider());
    if (screenshot)
        column->addWidget(buildScreenshotContent(), 1);
    else if (type == PromptCaptureType::textWithScreenshot)
        column->addWidget(buildPhotoTextContent(), 1);
    else
        column->addWidget(buildTextContent(), 1);
    m_layout->addWidget(m_content);
}

// A pure screenshot has no text to copy, show raw or edit, so its header offers adding a prompt in
// place of those buttons and of the favourite and archive ones. Delete and close are there for
// both kinds.
QWidget* QuickLookView::buildHeader(bool screenshot)
{
    const AppLanguage lang = language();
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(22, 6, 22, 6);
    row->setSpacing(10);
    row->addWidget(new SymbolView(screenshot ? QStringLiteral("photo.on.rectangle.angled")
                                             : QStringLiteral("doc.text.magnifyingglass"),
                                  17, KestrumTheme::accent()));
    QFont titleFont = textStyleFont(TextStyle::title3);
    titleFont.setWeight(QFont::DemiBold);
    row->addWidget(QuickLookParts::plainLabel(L10n::text(QStringLiteral("detailView"), lang), titleFont));
    m_rating = new StarRatingView(StarRatingView::Variant::premium, lang);
    m_rating->setRating(m_prompt.rating);
    // Connected after the stored rating is set, so filling in the stars cannot reach
    // updateRating() and cause a write.
    m_rating->setOnRatingChanged([this](int rating) { updateRating(rating); });
    row->addWidget(m_rating);
    row->addSpacing(12);
    row->addStretch(1);

    // Makes one icon button and files it under its symbol, the key that headerButton() looks up.
    // It captures by reference and is therefore only for use within this function; the action is
    // moved into the button.
    const auto iconButton = [&](const QString& symbol, bool active, const QColor& activeColor, const QString& helpKey,
                                std::function<void()> action) {
        CardToolbarIconButton::Options options;
        options.symbol = symbol;
        options.isActive = active;
        options.activeColor = activeColor;
        options.helpText = L10n::text(helpKey, lang);
        options.defaultBg = KestrumTheme::floatingControlSurface();
        options.hoverBg = KestrumTheme::segmentHover();
        auto* button = new CardToolbarIconButton(options);
        button->setPlainAction(std::move(action));
        m_headerButtons.insert(symbol, button);
        row->addWidget(button);
    };

    if (screenshot) {
        auto* add = new DetailPressButton(QStringLiteral("text.badge.plus"),
                                          L10n::text(QStringLiteral("addPrompt"), lang), 28);
        connect(add, &QAbstractButton::clicked, this, &QuickLookView::startCreatingPrompt);
        m_headerButtons.insert(QStringLiteral("text.badge.plus"), add);
        row->addWidget(add);
    } else {
        auto* copy = new CardGhostCopyButton(L10n::text(QStringLiteral("copy"), lang));
        copy->setAction([this] { return copyPrompt(); });
        m_headerButtons.insert(QStringLiteral("doc.on.doc"), copy);
        row->addWidget(copy);
        iconButton(QStringLiteral("curlybraces"), m_showRaw, KestrumTheme::accent(), QStringLiteral("showAsPrompt"),
                   [this] { setShowRawPrompt(!m_showRaw); });
        iconButton(QStringLiteral("pencil"), false, Qt::black, QStringLiteral("editorEdit"),
                   [this] { startEditingPrompt(); });
        iconButton(m_prompt.isFavorite ? QStringLiteral("heart.fill") : QStringLiteral("heart"), m_prompt.isFavorite,
                   KestrumTheme::favoriteActive(),
                   m_prompt.isFavorite ? QStringLiteral("unfavorite") : QStringLiteral("favoriteAction"),
                   [this] { toggleFavorite(); });
        // Never drawn as active: whether the prompt is archived shows in the symbol and the help
        // text instead.
        iconButton(m_prompt.isArchived ? QStringLiteral("tray.and.arrow.up") : QStringLiteral("archivebox"), false,
                   Qt::black, m_prompt.isArchived ? QStringLiteral("restore") : QStringLiteral("archiveAction"),
                   [this] { toggleArchived(); });
    }
    iconButton(QStringLiteral("trash"), false, Qt::black, QStringLiteral("delete"), [this] { deletePrompt(); });
    iconButton(QStringLiteral("xmark"), false, Qt::black, QStringLiteral("close"), [this] { emit dismissRequested(); });
    return header;
}

PhotoPanel* QuickLookView::buildPhotoPanel()
{
    m_photo = new PhotoPanel(L10n::text(QStringLiteral("downloadPhoto"), language()));
    // After a rebuild the picture in memory is reused. Before the first load ends the panel gets
    // nothing, and the completion step in loadFullContent() fills it through m_photo.
    if (m_loaded)
        m_photo->setImage(m_fullImage);
    connect(m_photo, &PhotoPanel::openRequested, this, [this] { emit openPhotoRequested(m_prompt.id); });
    connect(m_photo, &PhotoPanel::downloadRequested, this, &QuickLookView::downloadImage);
    return m_photo;
}

QWidget* QuickLookView::buildTextContent()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(22, 0, 22, 20);
    column->setSpacing(14);
    m_body = new PromptBodyView;
    m_body->showText(m_fullText, m_showRaw);
    column->addSpacing(6);
    // The stretch gives the text all spare height, while footer and tags keep their own.
    column->addWidget(QuickLookParts::roundedBox(m_body, 18, 10, QStringLiteral("palette(base)"), 0.15), 1);
    column->addWidget(QuickLookParts::footer(m_prompt, language(), palette()));
    if (QWidget* tags = QuickLookParts::tags(m_prompt, language()))
        column->addWidget(tags);
    return page;
}

QWidget* QuickLookView::buildPhotoTextContent()
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    row->addWidget(buildPhotoPanel(), 1);

    auto* info = new QWidget;
    auto* column = new QVBoxLayout(info);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_body = new PromptBodyView;
    m_body->fitHeightToText(120, 420);
    m_body->showText(m_fullText, m_showRaw);
    // Added without stretch, unlike on the text page: here the body shares a scrolling column with
    // the facts, footer and tags, and the stretch at the end takes up the spare height.
    column->addWidget(QuickLookParts::roundedBox(m_body, 14, 10, QStringLiteral("palette(base)"), 0.15));
    column->addWidget(QuickLookParts::divider());
    auto* facts = new QHBoxLayout;
    facts->setSpacing(16);
    const AppLanguage lang = language();
    facts->addWidget(QuickLookParts::factRow(
        QStringLiteral("app.badge"), QStringLiteral("annotationSource"),
        ScreenshotDetailModel::sourceName(m_prompt.sourceApp, lang),
        SourceIconResolver::resolve(m_prompt.sourceApp, m_prompt.sourceBundleIdentifier), lang, palette()));
    // The empty pixmap makes factRow() draw the category's symbol, whereas the source row above
    // can show an icon.
    facts->addWidget(QuickLookParts::factRow(CategoryIconManager::shared().symbol(m_prompt.category),
                                             QStringLiteral("annotationCategory"),
                                             L10n::category(m_prompt.category, lang), {}, lang, palette()));
    column->addLayout(facts);
    column->addWidget(QuickLookParts::footer(m_prompt, language(), palette()));
    if (QWidget* tags = QuickLookParts::tags(m_prompt, language()))
        column->addWidget(tags);
    column->addStretch(1);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(info);
    row->addWidget(QuickLookParts::infoColumn(holder));
    return page;
}

QWidget* QuickLookView::buildScreenshotContent()
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    row->addWidget(buildPhotoPanel(), 1);
    // Stays empty for a prompt without annotation data; the panel is built all the same, with the
    // source app to go by.
    const std::optional<ScreenshotAnnotation> annotation =
        m_prompt.annotationData ? ScreenshotAnnotation::fromJson(*m_prompt.annotationData) : std::nullopt;
    auto* info = new ScreenshotInfoPanel(annotation, m_prompt.sourceApp, m_prompt.sourceBundleIdentifier, language());
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(info);
    column->addWidget(QuickLookParts::divider());
    // This page has the footer but, unlike the other two, no tag row of its own beneath it.
    column->addWidget(QuickLookParts::footer(m_prompt, language(), palette()));
    column->addStretch(1);
    row->addWidget(QuickLookParts::infoColumn(holder));
    return page;
}

} // namespace kestrum
