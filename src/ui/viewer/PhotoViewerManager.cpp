/*
 * Keeps a single viewer window and swaps the view inside it. Both show() functions first let the
 * current view leave, and a view that cannot save its annotations blocks the new picture. Once a
 * prompt has been shown, store changes are watched so that the window closes when its prompt
 * disappears. An event filter on the whole application takes wheel and key events meant for that
 * window and hands them to the view or to the open text box.
 */
#include "PhotoViewerManager.h"

#include "InlineTextEdit.h"
#include "InlineTextEditorPanel.h"
#include "PhotoViewerView.h"
#include "PhotoViewerWindow.h"
#include "ViewerCanvas.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "ui/windows/WindowOrdering.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

namespace kestrum {

// Null for either pointer means the shared instance, which container() and files() look up at each
// use.
PhotoViewerManager::PhotoViewerManager(AppModelContainer* container, FileStorageManager* files, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_files(files)
{
    qApp->installEventFilter(this);
}

PhotoViewerManager::~PhotoViewerManager()
{
    // The shared manager is a child of qApp and is deleted with it, when the application pointer
    // is already cleared; hence the check.
    if (qApp)
        qApp->removeEventFilter(this);
    // The window is created without a parent, so it must be deleted here.
    if (m_window)
        delete m_window;
}

// Parented to qApp, so the first call has to come after the application object exists.
PhotoViewerManager& PhotoViewerManager::shared()
{
    static PhotoViewerManager* instance = new PhotoViewerManager(nullptr, nullptr, qApp);
    return *instance;
}

AppModelContainer& PhotoViewerManager::container()
{
    return m_container ? *m_container : AppModelContainer::shared();
}

FileStorageManager& PhotoViewerManager::files()
{
    return m_files ? *m_files : FileStorageManager::shared();
}

PhotoViewerView* PhotoViewerManager::view() const
{
    return m_window ? m_window->view() : nullptr;
}

bool PhotoViewerManager::promptExists(const QUuid& id)
{
    // lastError() has to be read right after the fetch, with no other use of the context between
    // them.
    ModelContext& context = container().mainContext();
    const std::optional<PromptItem> prompt = context.fetchPrompt(id);
    // A read that failed is no proof the prompt is gone.
    return prompt.has_value() || !context.lastError().isEmpty();
}

bool PhotoViewerManager::letCurrentViewLeave()
{
    PhotoViewerView* current = view();
    if (!current || current->disappear())
        return true;
    // Its annotations could not be saved: it stays, saying so.
    WindowOrdering::bringAllForward(m_window);
    return false;
}

// An unknown prompt opens nothing, but a picture that fails to load still opens the viewer, with a
// null image and no path.
void PhotoViewerManager::show(const QUuid& promptId)
{
    const std::optional<PromptItem> prompt = container().mainContext().fetchPrompt(promptId);
    if (!prompt)
        return;
    // The open viewer saves before the picture is read, so a new viewer of
    // the same prompt starts from its annotations.
    if (!letCurrentViewLeave())
        return;
    QImage image;
    std::optional<QString> path;
    if (prompt->imageFilePath) {
        if (std::optional<QImage> loaded = files().loadImage(*prompt->imageFilePath)) {
            image = *loaded;
            path = files().confinedPath(*prompt->imageFilePath);
        }
    }
    // The overload asks the current view to leave once more, so disappear() has to bear a second
    // call after it has succeeded.
    show(image, prompt->title, path, promptId);
}

// A null promptId stands for a picture without a prompt: nothing is then checked against the
// store.
void PhotoViewerManager::show(const QImage& image, const QString& title, const std::optional<QString>& imagePath,
                              const QUuid& promptId)
{
    if (!letCurrentViewLeave())
        return;
    // Changed only after the old view has left; if it stays, the id must go on naming its prompt.
    m_promptId = promptId;
    auto* view = new PhotoViewerView(image, imagePath, files());
    if (!promptId.isNull()) {
        view->setPromptExists([this, promptId] { return promptExists(promptId); });
        // Connected once for the manager's lifetime. Connecting per view would run the check
        // several times for each store change.
        if (!m_watchingStore) {
            m_watchingStore = true;
            connect(&container(), &AppModelContainer::changed, this, &PhotoViewerManager::checkPromptStillExists);
        }
    }
    bool made = false;
    if (!m_window) {
        m_window = new PhotoViewerWindow;
        made = true;
    }
    m_window->setWindowTitle(title);
    QPointer<PhotoViewerWindow> window = m_window;
    connect(view, &PhotoViewerView::dismissRequested, m_window, [window] {
        if (window)
            window->close();
    });
    m_window->setView(view);
    // Only a new window is centred; a reused one stays where the user left it.
    if (made)
        m_window->centreOnScreen();
    WindowOrdering::bringAllForward(m_window);
}

void PhotoViewerManager::checkPromptStillExists()
{
    if (!m_window || m_promptId.isNull() || promptExists(m_promptId))
        return;
    // The result is not looked at, unlike in letCurrentViewLeave(): the window closes either way.
    if (PhotoViewerView* v = view())
        v->disappear(true);
    m_window->close();
}

bool PhotoViewerManager::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: every event of the application passes here, also
    // while the viewer window is being destroyed, when m_window must not be
    // looked at (it would cast a half-destroyed widget to the window class).
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::KeyPress)
        return false;
    if (!m_window || m_forwarding || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A Qt::Popup such as ColorPopover is a window of its own, so its events pass by here
    // untouched.
    if (widget->window() != m_window)
        return false;
    PhotoViewerView* v = view();

    if (type == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The glide after the fingers lift never zooms.
        if (wheel->phase() == Qt::ScrollMomentum)
            return false;
        if (v) {
            // Touchpads report pixels; a plain wheel reports 120 per notch, so an angle of 240
            // becomes 2.0 steps.
            const bool precise = !wheel->pixelDelta().isNull();
            const qreal delta = precise ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0;
            v->handleScroll(delta, precise);
        }
        // Consumed even without a view, so the wheel never reaches a control under the pointer,
        // such as the width slider.
        return true;
    }

    if (!v)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    InlineTextEditorPanel* panel = v->canvas()->editorPanel();
    if (v->state().editingTextID && panel) {
        InlineTextEdit* edit = panel->textEdit();
        // The key is already on its way to the text area; forwarding it would type it twice.
        if (widget == edit || edit->isAncestorOf(widget))
            return false;
        // Typing goes into the box while a control of the viewer has the focus.
        m_forwarding = true;
        // sendEvent() passes through this filter again, and m_forwarding lets that nested run
        // through. Returning true afterwards keeps the focused control from acting on the same
        // key.
        QCoreApplication::sendEvent(edit, key);
        m_forwarding = false;
        return true;
    }
    // Keys on the number pad carry KeypadModifier, so its Delete counts as plain too. With Ctrl,
    // Shift or Alt the key goes its normal way.
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    if (plain && (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace))
        return v->handleCommandKey(key->key());
    return false;
}

} // namespace kestrum
