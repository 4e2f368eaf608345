#include "LibrarySteps.h"

#include "AppWindows.h"
#include "MonotonicClock.h"
#include "ScaleLibrary.h"
#include "ScaleRun.h"
#include "StallProbe.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace kestrum::bench {
namespace {

constexpr uint32_t kReturn = 0xff0d;
constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kBackSpace = 0xff08;
constexpr uint32_t kUp = 0xff52;
constexpr uint32_t kDown = 0xff54;
// The library window's search field (as the keystrokes find it).
constexpr int kSearchFieldX = 390;
constexpr int kSearchFieldY = 54;
// Still: no change of the screen for this long while the main thread answers.
constexpr int kQuietMs = 1000;
constexpr int kStepTimeoutMs = 120000;
constexpr int kWindowTimeoutMs = 60000;

QString ms(double value)
{
    return value < 100 ? QString::number(value, 'f', 1) : QString::number(value, 'f', 0);
}

// Closes a window that a step opened, however the step ends.
class ClosesWindow {
public:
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

LibrarySteps::LibrarySteps(ScaleRun& run, AppWindows& windows, StallProbe& probe, Atspi& atspi, uint32_t libraryWindow,
                           QString shots)
    : m_run(run)
    , m_windows(windows)
    , m_probe(probe)
    , m_atspi(atspi)
    , m_library(libraryWindow)
    , m_shots(std::move(shots))
{ }

bool LibrarySteps::alive() const
{
    return m_run.appRunning();
}

void LibrarySteps::step(const QString& name, const Body& body)
{
    if (!alive()) {
        m_failed.append(name);
        m_run.note(name, QStringLiteral("FAILED (the application is not running)"));
        return;
    }
    QString failure = body();
    if (!failure.isEmpty() && m_atspi.unanswered())
        failure += QStringLiteral(", the application did not answer the accessibility bus for 20 s");
    settle();
    if (!failure.isEmpty()) {
        m_failed.append(name);
        // What the screen showed, for the reader of the table.
        const AppWindows::Pixels screen = m_windows.grab(m_windows.root());
        const QString shot = m_shots + QStringLiteral("/failed-%1.png").arg(m_failed.size());
        if (screen.isValid())
            QImage(reinterpret_cast<const uchar*>(screen.data.constData()), screen.width, screen.height,
                   QImage::Format_RGB32)
                .save(shot);
        m_run.note(name, QStringLiteral("FAILED (%1; the screen: %2)").arg(failure, shot));
        // Back to a known state for the next step: no menu, popup or dialog.
        key(kEscape);
        settle();
    }
}

void LibrarySteps::settle()
{
    bool blank = false;
    bool timedOut = false;
    m_run.lastChangeNs(m_windows.root(), {}, 0, 0, kQuietMs, kStepTimeoutMs, &blank, &timedOut);
}

QString LibrarySteps::timed(const QString& row, const std::function<bool()>& act)
{
    const AppWindows::Pixels before = m_windows.grab(m_windows.root());
    const qint64 start = monotonicNs();
    if (!act())
        return QStringLiteral("could not act");
    bool blank = false;
    bool timedOut = false;
    const qint64 changed = m_run.lastChangeNs(m_windows.root(), before.data, before.width, before.height, kQuietMs,
                                              kStepTimeoutMs, &blank, &timedOut);
    if (timedOut)
        m_run.note(row, QStringLiteral("still changing after %1 s").arg(kStepTimeoutMs / 1000));
    else if (!changed)
        m_run.note(row, QStringLiteral("nothing changed"));
    else
        m_run.note(row, ms((changed - start) / 1e6));
    return {};
}

void LibrarySteps::click(const Atspi::Node& node, int button)
{
    const QPoint at = node.center();
    m_windows.clickAt(at.x(), at.y(), button);
}

void LibrarySteps::key(uint32_t keysym, bool control)
{
    m_windows.tap(keysym, control);
    m_run.spin(150);
}

std::optional<Atspi::Node> LibrarySteps::find(const Atspi::Predicate& match, int timeoutMs)
{
    return m_atspi.waitFor(match, timeoutMs);
}

std::optional<Atspi::Node> LibrarySteps::findInLibrary(const Atspi::Predicate& match, int timeoutMs)
{
    if (m_libraryFrame.isEmpty()) {
        // The window that holds the sidebar.
        if (const auto search = find([](const Atspi::Node& n) {
                return n.role == QLatin1String("push button") && n.name == QLatin1String("Search categories");
            }))
            m_libraryFrame = search->top;
        else
            return std::nullopt;
    }
    const QString frame = m_libraryFrame;
    return m_atspi.waitFor([&](const Atspi::Node& n) { return n.top == frame && match(n); }, timeoutMs,
                           [&](const Atspi::Node& n) { return n.depth > 1 || n.path == frame; });
}

std::optional<Atspi::Node> LibrarySteps::scrollTo(const Atspi::Predicate& match)
{
    for (int attempt = 0; attempt < 60; ++attempt) {
        const QList<Atspi::Node> all = m_atspi.nodes();
        const Atspi::Node* node = nullptr;
        for (const Atspi::Node& n : all) {
            if (match(n)) {
                node = &n;
                break;
            }
        }
        if (!node)
            return std::nullopt;
        if (node->visible.height() >= node->extents.height() - 1 && node->visible.width() > 0)
            return *node;
        // Wheel over the nearest ancestor that shows (the scrolled area).
        QRect area;
        for (QString parent = node->parent; area.isEmpty() && !parent.isEmpty();) {
            QString next;
            for (const Atspi::Node& n : all) {
                if (n.path == parent) {
                    area = n.visible.height() > 20 ? n.visible : QRect();
                    next = n.parent;
                    break;
                }
            }
            parent = next;
        }
        if (area.isEmpty())
            return std::nullopt;
        // About 60 pixels a notch: most of the way at once, the rest after a look.
        const int distance = std::abs(node->extents.center().y() - area.center().y());
        for (int notch = std::clamp(distance / 80, 1, 20); notch > 0; --notch)
            m_windows.wheel(area.center().x(), area.center().y(), node->extents.center().y() > area.center().y());
        m_run.spin(200);
    }
    return std::nullopt;
}

QString LibrarySteps::filterSection(const QString& searchName, const QString& filter, Atspi::Node* row)
{
    if (m_libraryFrame.isEmpty())
        findInLibrary(byName(QStringLiteral("push button"), searchName));
    const auto search = scrollTo([&](const Atspi::Node& n) {
        return n.top == m_libraryFrame && n.role == QLatin1String("push button") && n.name == searchName;
    });
    if (!search)
        return QStringLiteral("no \"%1\" button").arg(searchName);
    click(*search);
    // Its field replaces the button; typed into once it has the focus.
    const QString header = search->parent;
    const auto field = findInLibrary(
        [&](const Atspi::Node& n) { return n.parent == header && n.role == QLatin1String("text") && n.clickable(); });
    if (!field)
        return QStringLiteral("the search field of \"%1\" did not open").arg(searchName);
    click(*field);
    m_run.spin(200);
    if (!m_windows.type(filter))
        return QStringLiteral("cannot type");
    settle();
    // The header holds the search button; the rows are the header's next sibling's children.
    QString section;
    QString container;
    for (const Atspi::Node& n : m_atspi.nodes()) {
        if (n.path == header)
            section = n.parent;
        else if (!section.isEmpty() && n.parent == section && n.path != header && container.isEmpty())
            container = n.path;
    }
    if (container.isEmpty())
        return QStringLiteral("no rows under \"%1\"").arg(searchName);
    QList<QString> shown;
    for (const Atspi::Node& n : Atspi::childrenOf(m_atspi.nodes(), container)) {
        if (!n.extents.isEmpty())
            shown.append(n.path);
    }
    if (shown.size() != 1)
        return QStringLiteral("%1 rows match \"%2\", not 1").arg(shown.size()).arg(filter);
    const QString path = shown.first();
    const auto visible = scrollTo([&](const Atspi::Node& n) { return n.path == path; });
    if (!visible)
        return QStringLiteral("cannot scroll to the row");
    *row = *visible;
    return {};
}

void LibrarySteps::clearSearch()
{
    // The keystrokes left a search behind.
    m_windows.activate(m_library);
    m_run.spin(300);
    m_windows.click(m_library, kSearchFieldX, kSearchFieldY);
    m_run.spin(200);
    key('a', true);
    key(kBackSpace);
    settle();
}

void LibrarySteps::renameCategory()
{
    const QString name = QStringLiteral("sidebar: category rename (1 prompt), Return → screen settled, ms");
    step(name, [&]() -> QString {
        Atspi::Node row;
        if (QString failure = filterSection(QStringLiteral("Search categories"), ScaleLibrary::soloCategory(), &row);
            !failure.isEmpty())
            return failure;
        click(row, 3);
        m_run.spin(400);
        // Open, Rename, …: the name field comes with the old name selected.
        key(kDown);
        key(kDown);
        key(kReturn);
        m_run.spin(300);
        key('a', true);
        if (!m_windows.type(ScaleLibrary::categoryRenamedTo()))
            return QStringLiteral("cannot type");
        m_run.spin(200);
        m_probe.beginStep();
        const QString failure = timed(name, [&] { return m_windows.tap(kReturn); });
        m_run.noteStall(QStringLiteral("sidebar: category rename"));
        if (const auto close = findInLibrary(byName(QStringLiteral("push button"), QStringLiteral("Close")), 3000))
            click(*close);
        settle();
        return failure;
    });
}

void LibrarySteps::favouriteWithStatistics()
{
    const QString open = QStringLiteral("statistics window: open → screen settled, ms");
    const QString toggle = QStringLiteral("favourite toggled with the statistics open → screen settled, ms");
    step(open, [&]() -> QString {
        const auto button = findInLibrary(byName(QStringLiteral("push button"), QStringLiteral("Statistics")));
        if (!button)
            return QStringLiteral("no \"Statistics\" button");
        m_windows.forgetShownWindow();
        m_probe.beginStep();
        if (QString failure = timed(open,
                                    [&] {
                                        click(*button);
                                        return true;
                                    });
            !failure.isEmpty())
            return failure;
        m_run.noteStall(QStringLiteral("statistics window open"));
        const uint32_t statistics = m_windows.shownWindow();
        if (!statistics || statistics == m_library)
            return QStringLiteral("no statistics window was mapped");
        const ClosesWindow closes(m_windows, statistics);
        // The statistics window stays open behind the library window, whose
        // card the user clicks.
        m_windows.activate(m_library);
        settle();
        const auto heart = findInLibrary([](const Atspi::Node& n) {
            return byName(QStringLiteral("push button"), QStringLiteral("Add to favorites"))(n)
                   && n.visible == n.extents;
        });
        if (!heart)
            return QStringLiteral("no card's heart is shown");
        m_probe.beginStep();
        const QString failure = timed(toggle, [&] {
            click(*heart);
            return true;
        });
        m_run.noteStall(QStringLiteral("favourite toggled with the statistics open"));
        return failure;
    });
}

void LibrarySteps::renameTagInTagsWindow()
{
    const QString open = QStringLiteral("tags window: open → screen settled, ms");
    const QString rename = QStringLiteral("tags window: tag rename, Return → screen settled, ms");
    step(open, [&]() -> QString {
        const auto button = scrollTo([&](const Atspi::Node& n) {
            return n.top == m_libraryFrame && n.role == QLatin1String("push button")
                   && n.name == QLatin1String("Show All Tags");
        });
        if (!button)
            return QStringLiteral("no \"Show All Tags\" button");
        m_windows.forgetShownWindow();
        m_probe.beginStep();
        if (QString failure = timed(open,
                                    [&] {
                                        click(*button);
                                        return true;
                                    });
            !failure.isEmpty())
            return failure;
        m_run.noteStall(QStringLiteral("tags window open"));
        const uint32_t tags = m_windows.shownWindow();
        if (!tags || tags == m_library)
            return QStringLiteral("no tags window was mapped");
        const ClosesWindow closes(m_windows, tags);
        // Its search field, then the badge of the tag.
        const auto field = find([&](const Atspi::Node& n) {
            return n.top != m_libraryFrame && n.role == QLatin1String("text") && n.clickable();
        });
        if (!field)
            return QStringLiteral("no search field in the tags window");
        click(*field);
        m_run.spin(200);
        const QString tag = ScaleLibrary::tagToRename();
        if (!m_windows.type(tag))
            return QStringLiteral("cannot type");
        settle();
        const auto badge =
            find([&](const Atspi::Node& n) { return n.top != m_libraryFrame && n.name == tag && n.clickable(); });
        if (!badge)
            return QStringLiteral("no badge \"%1\"").arg(tag);
        click(*badge, 3);
        m_run.spin(400);
        // Open, Rename, …: the field has the old name, not selected.
        key(kDown);
        key(kDown);
        key(kReturn);
        m_run.spin(300);
        key('a', true);
        if (!m_windows.type(ScaleLibrary::tagRenamedTo()))
            return QStringLiteral("cannot type");
        m_run.spin(200);
        m_probe.beginStep();
        const QString failure = timed(rename, [&] { return m_windows.tap(kReturn); });
        m_run.noteStall(QStringLiteral("tags window: tag rename"));
        return failure;
    });
}

void LibrarySteps::editorCategoryMenu()
{
    const QString row = QStringLiteral("editor: category menu, click → menu settled, ms");
    step(row, [&]() -> QString {
        // A card: the parent of its copy button; its largest part opens it.
        const auto copy = findInLibrary(byName(QStringLiteral("push button"), QStringLiteral("Copy prompt")));
        if (!copy)
            return QStringLiteral("no card shown");
        const QList<Atspi::Node> all = m_atspi.nodes();
        std::optional<Atspi::Node> body;
        for (const Atspi::Node& n : Atspi::childrenOf(all, copy->parent)) {
            if (n.role == QLatin1String("filler") && n.clickable()
                && (!body || n.visible.width() * n.visible.height() > body->visible.width() * body->visible.height()))
                body = n;
        }
        if (!body)
            return QStringLiteral("no card body");
        click(*body);
        const auto edit = find([&](const Atspi::Node& n) {
            return n.top != m_libraryFrame && byName(QStringLiteral("push button"), QStringLiteral("Edit"))(n);
        });
        if (!edit)
            return QStringLiteral("the card's detail view did not open");
        click(*edit);
        const auto menu = find(byDescription(QStringLiteral("button menu"), QStringLiteral("Change category")));
        if (!menu)
            return QStringLiteral("the editor did not open");
        settle();
        m_windows.forgetPopup();
        m_probe.beginStep();
        const QString failure = timed(row, [&] {
            click(*menu);
            return true;
        });
        m_run.noteStall(QStringLiteral("editor: category menu"));
        const uint32_t popup = m_windows.popup();
        m_run.note(QStringLiteral("editor: category menu shown"),
                   popup ? QStringLiteral("ok (%1 px high)").arg(m_windows.grab(popup).height)
                         : QStringLiteral("FAILED"));
        key(kEscape);
        // Leave the editor without saving, then the detail view.
        if (const auto cancel = find(byName(QStringLiteral("push button"), QStringLiteral("Cancel")), 5000))
            click(*cancel);
        settle();
        if (const auto close = find(
                [&](const Atspi::Node& n) {
                    return n.top != m_libraryFrame && byName(QStringLiteral("push button"), QStringLiteral("Close"))(n);
                },
                5000))
            click(*close);
        settle();
        return failure;
    });
}

void LibrarySteps::deleteSource()
{
    const QString ask = QStringLiteral("sidebar: delete a source of 1,000 prompts, menu → confirmation settled, ms");
    const QString remove = QStringLiteral("sidebar: delete a source of 1,000 prompts, Delete → screen settled, ms");
    step(remove, [&]() -> QString {
        Atspi::Node row;
        if (QString failure =
                filterSection(QStringLiteral("Search sources"), ScaleLibrary::bulkSource().toLower(), &row);
            !failure.isEmpty())
            return failure;
        click(row, 3);
        m_run.spin(400);
        m_probe.beginStep();
        // The last entry of the row's menu deletes.
        key(kUp);
        if (QString failure = timed(ask, [&] { return m_windows.tap(kReturn); }); !failure.isEmpty())
            return failure;
        const auto confirm = find([&](const Atspi::Node& n) {
            return n.top != m_libraryFrame && byName(QStringLiteral("push button"), QStringLiteral("Delete"))(n);
        });
        if (!confirm)
            return QStringLiteral("no confirmation");
        const QString failure = timed(remove, [&] {
            click(*confirm);
            return true;
        });
        m_run.noteStall(QStringLiteral("sidebar: delete a source of 1,000 prompts"));
        if (const auto close = findInLibrary(byName(QStringLiteral("push button"), QStringLiteral("Close")), 3000))
            click(*close);
        settle();
        return failure;
    });
}

} // namespace kestrum::bench
