/*
 * Drives the library window through renames, a deletion, a favourite and a menu, and times them.
 * Apart from clearSearch(), the public methods hand their work to step(), which checks that the
 * application can be driven, runs the body and turns a returned text into a noted failure with a
 * picture. A body looks up controls on the accessibility bus, prepares the screen, and passes the
 * decisive click or key to m_act.timed(), between m_probe.beginStep() and m_run.noteStall(). The
 * steps share one screen, so each tries to close what it opened before the next begins.
 */
#include "LibrarySteps.h"

#include "AppWindows.h"
#include "ScaleLibrary.h"
#include "ScaleRun.h"
#include "StallProbe.h"

#include <QImage>

namespace kestrum::bench {
namespace {

// X keysyms. Latin letters need no constant here, because their keysym equals the character code,
// as in key('a', true).
constexpr uint32_t kReturn = 0xff0d;
constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kBackSpace = 0xff08;
constexpr uint32_t kUp = 0xff52;
constexpr uint32_t kDown = 0xff54;
// The library window's search field (as the keystrokes find it).
constexpr int kSearchFieldX = 390;
constexpr int kSearchFieldY = 54;
// Closes a window that a step opened, however the step ends.
class ClosesWindow {
public:
    // Made only after openWindow() has ruled out 0 and the library's own window, so the destructor
    // cannot close the library. It runs as the body returns, before step() settles the screen.
    ClosesWindow(AppWindows& windows, uint32_t window)
        : m_windows(windows)
        , m_window(window)
    { }
    ~ClosesWindow() { m_windows.close(m_window); }
    ClosesWindow(const ClosesWindow&) = delete;
    ClosesWindow& operator=(const ClosesWindow&) = delete;

private:
    AppWindows& m_windows;
    uint32_t m_window;
};

} // namespace

// The references are kept, here and in m_act, so the run, windows, probe and bus must outlive this
// object.
LibrarySteps::LibrarySteps(ScaleRun& run, AppWindows& windows, StallProbe& probe, Atspi& atspi, uint32_t libraryWindow,
                           QString shots)
    : m_run(run)
    , m_windows(windows)
    , m_probe(probe)
    , m_atspi(atspi)
    , m_act(run, windows, atspi)
    , m_library(libraryWindow)
    , m_shots(std::move(shots))
{ }

bool LibrarySteps::alive() const
{
    return m_run.appRunning();
}

// Runs one step so that its failure does not stop the later ones. The body returns an empty string
// or the reason it failed; the reason is noted under `name`, even when the body times a second
// action under another row.
void LibrarySteps::step(const QString& name, const Body& body)
{
    if (!alive()) {
        m_failed.append(name);
        m_run.note(name, QStringLiteral("FAILED (the application is not running)"));
        return;
    }
    // Every step looks for controls in (or outside) the library window.
    if (m_act.libraryFrame().isEmpty()) {
        m_failed.append(name);
        m_run.note(name, QStringLiteral("FAILED (no library window on the accessibility bus)"));
        return;
    }
    QString failure = body();
    // The flag describes only the last walk of the tree, so it is read right after the body,
    // before anything else can walk it again.
    if (!failure.isEmpty() && m_atspi.unanswered())
        failure += QStringLiteral(", the application did not answer the accessibility bus for 20 s");
    m_act.settle();
    if (!failure.isEmpty()) {
        m_failed.append(name);
        // What the screen showed, for the reader of the table.
        const AppWindows::Pixels screen = m_windows.grab(m_windows.root());
        // The number counts the failed steps including this one, so the third failure is saved as
        // failed-3.png. Steps refused above count as well, though they leave no picture.
        const QString shot = m_shots + QStringLiteral("/failed-%1.png").arg(m_failed.size());
        // QImage uses the grabbed bytes without copying them, so `screen` has to live until save()
        // returns.
        if (screen.isValid())
            QImage(reinterpret_cast<const uchar*>(screen.data.constData()), screen.width, screen.height,
                   QImage::Format_RGB32)
                .save(shot);
        m_run.note(name, QStringLiteral("FAILED (%1; the screen: %2)").arg(failure, shot));
        // Back to a known state for the next step: no menu, popup or dialog.
        m_act.key(kEscape);
        m_act.settle();
    }
}

// Works outside step() and without the accessibility tree: the field is clicked at a fixed point
// of the window, and nothing is timed or noted.
void LibrarySteps::clearSearch()
{
    // The keystrokes left a search behind.
    m_windows.activate(m_library);
    m_run.spin(300);
    m_windows.click(m_library, kSearchFieldX, kSearchFieldY);
    m_run.spin(200);
    // With all the text selected, a single BackSpace empties the field whatever its length.
    m_act.key('a', true);
    m_act.key(kBackSpace);
    m_act.settle();
}

// Goes through the menu by keyboard, replaces the old name and times only the final Return. The
// menu and the typing come before beginStep(), so they count neither in the time nor in the stall.
// The stall is noted even when the timing failed.
QString LibrarySteps::renameByMenu(const Atspi::Node& target, const QString& newName, const QString& measure,
                                   const QString& stall)
{
    m_act.click(target, 3);
    m_run.spin(400);
    // Open, Rename, …: the field holds the old name, selected or not, so
    // all of it is selected before typing.
    m_act.key(kDown);
    // The first Down lands on Open, this one on Rename; a new entry above Rename would need
    // another press.
    m_act.key(kDown);
    m_act.key(kReturn);
    m_run.spin(300);
    m_act.key('a', true);
    if (!m_windows.type(newName))
        return QStringLiteral("cannot type");
    m_run.spin(200);
    m_probe.beginStep();
    const QString failure = m_act.timed(measure, [&] { return m_windows.tap(kReturn); });
    m_run.noteStall(stall);
    return failure;
}

// The category is the one that ScaleLibrary::write() gives to prompt 1 alone, so the rename
// concerns a single prompt while the rest of the library stays as it is.
void LibrarySteps::renameCategory()
{
    const QString name = QStringLiteral("sidebar: category rename (1 prompt), Return → screen settled, ms");
    step(name, [&]() -> QString {
        Atspi::Node row;
        if (QString failure =
                m_act.filterSection(QStringLiteral("Search categories"), ScaleLibrary::soloCategory(), &row);
            !failure.isEmpty())
            return failure;
        const QString failure = renameByMenu(row, ScaleLibrary::categoryRenamedTo(), name,
                                             QStringLiteral("sidebar: category rename"));
        // Done whether or not the rename worked, so that the next step does not start with the
        // section still filtered. A missing button is not a failure.
        if (const auto close =
                m_act.findInLibrary(byName(QStringLiteral("push button"), QStringLiteral("Close")), 3000))
            m_act.click(*close);
        m_act.settle();
        return failure;
    });
}

// Returns the failure, or an empty string with the new window in *opened. The caller must use
// *opened only when the returned text is empty, since a window that fails the last check has been
// stored there too.
QString LibrarySteps::openWindow(const Atspi::Node& button, const QString& measure, const QString& window,
                                 uint32_t* opened)
{
    // Without this, a window mapped by an earlier step could be taken for the one this click
    // opens.
    m_windows.forgetShownWindow();
    m_probe.beginStep();
    if (QString failure = m_act.timed(measure,
                                      [&] {
                                          m_act.click(button);
                                          return true;
                                      });
        !failure.isEmpty())
        return failure;
    m_run.noteStall(window + QStringLiteral(" open"));
    *opened = m_windows.shownWindow();
    // Zero means that nothing was mapped. The library's own id is refused because the caller goes
    // on to close the window it gets.
    if (!*opened || *opened == m_library)
        return QStringLiteral("no %1 was mapped").arg(window);
    return {};
}

// Measures twice in one step: the statistics window opening, then a favourite toggled while that
// window is still open, so that the change is timed with both windows present.
void LibrarySteps::favouriteWithStatistics()
{
    const QString open = QStringLiteral("statistics window: open → screen settled, ms");
    const QString toggle = QStringLiteral("favourite toggled with the statistics open → screen settled, ms");
    step(open, [&]() -> QString {
        const auto button = m_act.findInLibrary(byName(QStringLiteral("push button"), QStringLiteral("Statistics")));
        if (!button)
            return QStringLiteral("no \"Statistics\" button");
        uint32_t statistics = 0;
        if (QString failure = openWindow(*button, open, QStringLiteral("statistics window"), &statistics);
            !failure.isEmpty())
            return failure;
        // Declared before the toggle, so the statistics window stays open through the second
        // measurement and closes on each return below.
        const ClosesWindow closes(m_windows, statistics);
        // The statistics window stays open behind the library window, whose
        // card the user clicks.
        m_windows.activate(m_library);
        m_act.settle();
        // A heart cut off by an ancestor's edge has a visible part smaller than its extents and is
        // passed over, so the click goes to a button shown whole.
        const auto heart = m_act.findInLibrary([](const Atspi::Node& n) {
            return byName(QStringLiteral("push button"), QStringLiteral("Add to favorites"))(n)
                   && n.visible == n.extents;
        });
        if (!heart)
            return QStringLiteral("no card's heart is shown");
        m_probe.beginStep();
        const QString failure = m_act.timed(toggle, [&] {
            m_act.click(*heart);
            return true;
        });
        m_run.noteStall(QStringLiteral("favourite toggled with the statistics open"));
        return failure;
    });
}

// Opens the tags window, narrows it by typing the tag's name and renames the badge through its
// menu. Nodes whose `top` is not the library frame are taken to belong to the tags window.
void LibrarySteps::renameTagInTagsWindow()
{
    const QString open = QStringLiteral("tags window: open → screen settled, ms");
    const QString rename = QStringLiteral("tags window: tag rename, Return → screen settled, ms");
    step(open, [&]() -> QString {
        const auto button = m_act.scrollTo([&](const Atspi::Node& n) {
            return n.top == m_act.libraryFrame() && n.role == QLatin1String("push button")
                   && n.name == QLatin1String("Show All Tags");
        });
        if (!button)
            return QStringLiteral("no \"Show All Tags\" button");
        uint32_t tags = 0;
        if (QString failure = openWindow(*button, open, QStringLiteral("tags window"), &tags); !failure.isEmpty())
            return failure;
        const ClosesWindow closes(m_windows, tags);
        // Its search field, then the badge of the tag.
        const auto field = m_act.find([&](const Atspi::Node& n) {
            return n.top != m_act.libraryFrame() && n.role == QLatin1String("text") && n.clickable();
        });
        if (!field)
            return QStringLiteral("no search field in the tags window");
        m_act.click(*field);
        m_run.spin(200);
        const QString tag = ScaleLibrary::tagToRename();
        if (!m_windows.type(tag))
            return QStringLiteral("cannot type");
        m_act.settle();
        // Matched by name in any role. Without the frame test, the same tag shown in the library
        // window could be picked instead.
        const auto badge = m_act.find(
            [&](const Atspi::Node& n) { return n.top != m_act.libraryFrame() && n.name == tag && n.clickable(); });
        if (!badge)
            return QStringLiteral("no badge \"%1\"").arg(tag);
        return renameByMenu(*badge, ScaleLibrary::tagRenamedTo(), rename, QStringLiteral("tags window: tag rename"));
    });
}

// Goes from a card to its detail view, then to the editor and its category menu, and times only
// the last click. The way back is the reverse: Escape for the menu, Cancel for the editor, Close
// for the detail view.
void LibrarySteps::editorCategoryMenu()
{
    const QString row = QStringLiteral("editor: category menu, click → menu settled, ms");
    step(row, [&]() -> QString {
        // A card: the parent of its copy button; its largest part opens it.
        const auto copy = m_act.findInLibrary(byName(QStringLiteral("push button"), QStringLiteral("Copy prompt")));
        if (!copy)
            return QStringLiteral("no card shown");
        const QList<Atspi::Node> all = m_atspi.nodes();
        std::optional<Atspi::Node> body;
        for (const Atspi::Node& n : Atspi::childrenOf(all, copy->parent)) {
            // Of the card's clickable fillers the largest visible one wins: 200 × 120 = 24,000
            // beats 200 × 30 = 6,000, and on equal areas the first is kept.
            if (n.role == QLatin1String("filler") && n.clickable()
                && (!body || n.visible.width() * n.visible.height() > body->visible.width() * body->visible.height()))
                body = n;
        }
        if (!body)
            return QStringLiteral("no card body");
        m_act.click(*body);
        const auto edit = m_act.find([&](const Atspi::Node& n) {
            return n.top != m_act.libraryFrame() && byName(QStringLiteral("push button"), QStringLiteral("Edit"))(n);
        });
        if (!edit)
            return QStringLiteral("the card's detail view did not open");
        m_act.click(*edit);
        const auto menu = m_act.find(byDescription(QStringLiteral("button menu"), QStringLiteral("Change category")));
        if (!menu)
            return QStringLiteral("the editor did not open");
        m_act.settle();
        // Otherwise popup() below could return one that appeared on the way to the editor.
        m_windows.forgetPopup();
        m_probe.beginStep();
        const QString failure = m_act.timed(row, [&] {
            m_act.click(*menu);
            return true;
        });
        m_run.noteStall(QStringLiteral("editor: category menu"));
        // Read before Escape closes the menu. A missing popup gets its own FAILED row but does not
        // fail the step, whose result is what timed() returned.
        const uint32_t popup = m_windows.popup();
        m_run.note(QStringLiteral("editor: category menu shown"),
                   popup ? QStringLiteral("ok (%1 px high)").arg(m_windows.grab(popup).height)
                         : QStringLiteral("FAILED"));
        m_act.key(kEscape);
        // Leave the editor without saving, then the detail view.
        if (const auto cancel = m_act.find(byName(QStringLiteral("push button"), QStringLiteral("Cancel")), 5000))
            m_act.click(*cancel);
        m_act.settle();
        if (const auto close = m_act.find(
                [&](const Atspi::Node& n) {
                    // The library window can have a "Close" button of its own, which
                    // renameCategory() presses, so the frame has to be checked as well as the
                    // name.
                    return n.top != m_act.libraryFrame()
                           && byName(QStringLiteral("push button"), QStringLiteral("Close"))(n);
                },
                5000))
            m_act.click(*close);
        m_act.settle();
        return failure;
    });
}

// Times two actions in one step: the Return that brings up the confirmation, and the click on its
// Delete button. The 1,000 prompts in the row names are what bulkCount() gives from a library of
// 10,000 upwards.
void LibrarySteps::deleteSource()
{
    const QString ask = QStringLiteral("sidebar: delete a source of 1,000 prompts, menu → confirmation settled, ms");
    const QString remove = QStringLiteral("sidebar: delete a source of 1,000 prompts, Delete → screen settled, ms");
    step(remove, [&]() -> QString {
        Atspi::Node row;
        if (QString failure =
                m_act.filterSection(QStringLiteral("Search sources"), ScaleLibrary::bulkSource().toLower(), &row);
            !failure.isEmpty())
            return failure;
        m_act.click(row, 3);
        m_run.spin(400);
        // Called once for both actions, so the stall noted below covers everything from the menu
        // key to the screen settled after the deletion, including the search for the confirmation.
        m_probe.beginStep();
        // The last entry of the row's menu deletes.
        m_act.key(kUp);
        // A failure here can leave the menu or the confirmation open; step() presses Escape for
        // that.
        if (QString failure = m_act.timed(ask, [&] { return m_windows.tap(kReturn); }); !failure.isEmpty())
            return failure;
        const auto confirm = m_act.find([&](const Atspi::Node& n) {
            return n.top != m_act.libraryFrame() && byName(QStringLiteral("push button"), QStringLiteral("Delete"))(n);
        });
        if (!confirm)
            return QStringLiteral("no confirmation");
        const QString failure = m_act.timed(remove, [&] {
            m_act.click(*confirm);
            return true;
        });
        m_run.noteStall(QStringLiteral("sidebar: delete a source of 1,000 prompts"));
        if (const auto close =
                m_act.findInLibrary(byName(QStringLiteral("push button"), QStringLiteral("Close")), 3000))
            m_act.click(*close);
        m_act.settle();
        return failure;
    });
}

} // namespace kestrum::bench
