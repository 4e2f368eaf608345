/*
 * Drives the application's windows as a user would and times what the screen does in response.
 * Targets are found as nodes on the accessibility bus, acted on with pointer and keyboard input
 * through AppWindows, and waited for through ScaleRun, which keeps the event loops turning. Node
 * positions go stale once something scrolls or redraws, so the methods read the nodes again after
 * acting. Methods that return a QString give an empty one on success and otherwise the reason the
 * step could not be done.
 */
#include "UserActions.h"

#include "AppWindows.h"
#include "MonotonicClock.h"
#include "ScaleRun.h"

#include <algorithm>
#include <cstdlib>

namespace kestrum::bench {
namespace {

// Still: no change of the screen for this long while the main thread answers.
constexpr int kQuietMs = 1000;
constexpr int kStepTimeoutMs = 120000;

// One decimal below 100, none from there on: 42.34 gives "42.3" and 250.6 gives "251".
QString ms(double value)
{
    return value < 100 ? QString::number(value, 'f', 1) : QString::number(value, 'f', 0);
}

} // namespace

UserActions::UserActions(ScaleRun& run, AppWindows& windows, Atspi& atspi)
    : m_run(run)
    , m_windows(windows)
    , m_atspi(atspi)
{ }

// Waits on the whole screen and drops the result, so it also returns, without a sign, when the
// timeout passes.
void UserActions::settle()
{
    bool blank = false;
    bool timedOut = false;
    m_run.lastChangeNs(m_windows.root(), {}, 0, 0, kQuietMs, kStepTimeoutMs, &blank, &timedOut);
}

// Notes the time from just before `act` to the last change of the screen, without the quiet time
// that proves it was the last. If the last change comes at 340 ms, the wait ends about a second
// later and the row says 340. Whatever `act` spends on finding its target counts too, so lookups
// belong before the call. No row is noted when `act` fails; a timeout is noted and still returns
// success.
QString UserActions::timed(const QString& row, const std::function<bool()>& act)
{
    // Grabbed before the clock starts, so the cost of the grab is not in the figure.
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

void UserActions::click(const Atspi::Node& node, int button)
{
    const QPoint at = node.center();
    m_windows.clickAt(at.x(), at.y(), button);
}

void UserActions::key(uint32_t keysym, bool control)
{
    m_windows.tap(keysym, control);
    m_run.spin(150);
}

std::optional<Atspi::Node> UserActions::find(const Atspi::Predicate& match, int timeoutMs)
{
    return m_atspi.waitFor(match, timeoutMs);
}

const QString& UserActions::libraryFrame()
{
    // Kept once found. A failed search leaves it empty, so the next call looks again.
    if (m_libraryFrame.isEmpty()) {
        // The window that holds the sidebar.
        if (const auto search = find([](const Atspi::Node& n) {
                return n.role == QLatin1String("push button") && n.name == QLatin1String("Search categories");
            }))
            m_libraryFrame = search->top;
    }
    return m_libraryFrame;
}

std::optional<Atspi::Node> UserActions::findInLibrary(const Atspi::Predicate& match, int timeoutMs)
{
    const QString frame = libraryFrame();
    if (frame.isEmpty())
        return std::nullopt;
    // Matches only nodes under the library's own frame, so a like-named control in another window
    // is not taken. The second predicate turns away nodes of depth 1 or less other than that
    // frame.
    return m_atspi.waitFor([&](const Atspi::Node& n) { return n.top == frame && match(n); }, timeoutMs,
                           [&](const Atspi::Node& n) { return n.depth > 1 || n.path == frame; });
}

// Returns the first match once its full height shows, with the position it has then. Gives nothing
// when no node matches, when no ancestor shows enough to wheel over, or after 60 rounds.
std::optional<Atspi::Node> UserActions::scrollTo(const Atspi::Predicate& match)
{
    for (int attempt = 0; attempt < 60; ++attempt) {
        // Read afresh each round, since the last wheel moved the extents. `node` points into this
        // list and is copied on return.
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
        // One hidden pixel of height is tolerated; of the width, any visible part will do.
        if (node->visible.height() >= node->extents.height() - 1 && node->visible.width() > 0)
            return *node;
        // Wheel over the nearest ancestor that shows (the scrolled area).
        QRect area;
        // Climbs parent by parent and skips ancestors showing 20 pixels of height or less. A
        // parent missing from the list leaves `next` empty and ends the climb.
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
        // Dividing by 80 stays short of the target on purpose of the rounds: 400 pixels give 5
        // notches, about 300 pixels, and the next round does the rest. At least one notch is sent,
        // at most 20.
        for (int notch = std::clamp(distance / 80, 1, 20); notch > 0; --notch)
            m_windows.wheel(area.center().x(), area.center().y(), node->extents.center().y() > area.center().y());
        m_run.spin(200);
    }
    return std::nullopt;
}

// Opens the search of one sidebar section, types `filter` and scrolls to the single row left.
// `row` is written only on success.
QString UserActions::filterSection(const QString& searchName, const QString& filter, Atspi::Node* row)
{
    const QString frame = libraryFrame();
    const auto search = scrollTo([&](const Atspi::Node& n) {
        return n.top == frame && n.role == QLatin1String("push button") && n.name == searchName;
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
    // The rows are counted below, so the filter must have taken effect on screen first.
    settle();
    // The header holds the search button; the rows are the header's next sibling's children.
    QString section;
    QString container;
    // Relies on the header being listed before its siblings: the section is unknown until the
    // header is met, and the first later node with the same parent is taken as the container.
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
        // Rows with empty extents take no room on screen and are not counted.
        if (!n.extents.isEmpty())
            shown.append(n.path);
    }
    // Both none and several are refused, so a later click cannot land on the wrong row.
    if (shown.size() != 1)
        return QStringLiteral("%1 rows match \"%2\", not 1").arg(shown.size()).arg(filter);
    // The path identifies the row across the fresh node lists that scrollTo() reads.
    const QString path = shown.first();
    const auto visible = scrollTo([&](const Atspi::Node& n) { return n.path == path; });
    if (!visible)
        return QStringLiteral("cannot scroll to the row");
    *row = *visible;
    return {};
}

} // namespace kestrum::bench
