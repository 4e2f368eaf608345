/*
 * Takes one library size through a whole measuring run of the application: it writes a library,
 * starts the program in a home of its own, times captures, the first window opening and search
 * keys, lets LibrarySteps work the window, and starts the program a second time. run() fixes the
 * order, and later steps build on earlier ones through m_app, m_arrivals, m_saved and m_idleKiB.
 * Waiting goes through spinUntil(), which keeps Qt, the X windows and the file arrivals served
 * while a condition is tested. Times are differences of monotonicNs() readings, and results leave
 * through note(). A stall figure covers the time since the last beginStep(), so a step opens with
 * that call and ends with noteStall().
 */
#include "ScaleRun.h"

#include "AppProcess.h"
#include "AppWindows.h"
#include "Atspi.h"
#include "DrawingWatch.h"
#include "FileArrivals.h"
#include "FrameTiles.h"
#include "LibrarySteps.h"
#include "MonotonicClock.h"
#include "ScaleLibrary.h"
#include "StallProbe.h"
#include "StoreEffects.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <sqlite3.h>

namespace kestrum::bench {
namespace {

// Serves as the bus name and as the interface name in the method calls.
const QString kService = QStringLiteral("org.kestrum.Kestrum");
const QString kPath = QStringLiteral("/org/kestrum/Kestrum");
constexpr int kLaunchTimeoutMs = 180000;
// saveText() waits one second longer than this, so that the call's own timeout arrives as an error
// reply before the waiting ends.
constexpr int kCallTimeoutMs = 120000;
// How long a window must stay unchanged before its last change counts as final. The row text in
// openLibrary() spells this out as 1 s, so change both together.
constexpr int kQuietMs = 1000;
// A ping that waits this long during the quiet time makes the quiet time start again.
constexpr double kQuietStallMs = 100;
// Where a user clicks into the library window's search field.
constexpr int kSearchFieldX = 390;
// The point is in window coordinates and has two uses: typeSearch() clicks it, and
// collectionArea() looks for the text field lying under it.
constexpr int kSearchFieldY = 54;
constexpr uint32_t kShiftL = 0xffe1; // keysym
constexpr int kPaintTimeoutMs = 120000;
// Where the list starts in the library window when the accessibility bus
// does not say: right of the sidebar, below the toolbar and the list's header.
constexpr int kListLeft = 250;
constexpr int kListTop = 140;
// Settled: less than this much CPU time of the workers over the last
// window, and no ping waiting longer on the main thread.
constexpr int kSettleWindowMs = 4000;
// Summed over the worker threads: 100 ms in a window of 4000 ms is 2.5 % of one core.
constexpr int kSettleCpuMs = 100;
constexpr double kSettleStallMs = 20;

// A negative value stands for "no measurement" and prints as a dash. Below 100 one decimal is
// kept: 12.34 gives "12.3", 250.4 gives "250".
QString ms(double value)
{
    if (value < 0)
        return QStringLiteral("–");
    return value < 100 ? QString::number(value, 'f', 1) : QString::number(value, 'f', 0);
}

// Takes KiB, as AppProcess reports it: 204800 gives "200". A negative reading prints as a dash.
QString mib(long kib)
{
    return kib < 0 ? QStringLiteral("–") : QString::number(kib / 1024.0, 'f', 0);
}

// Takes its list by value, so sorting leaves the caller's order alone. An empty list gives -1,
// which ms() prints as a dash; an even count gives the mean of the middle two, so 3, 1, 2, 10
// gives 2.5.
double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Progress for whoever watches the run; unlike note(), it adds nothing to m_figures.
void log(const QString& text)
{
    std::fprintf(stderr, "  %s\n", qPrintable(text));
    std::fflush(stderr);
}

} // namespace

// m_bus is built from m_settings, so m_settings has to stay declared before it in the class. The
// connection name carries the prompt count, because Qt hands back the existing connection when a
// name is already taken: two live runs of the same count would share one.
ScaleRun::ScaleRun(Settings settings, AppWindows& windows, StallProbe& probe, Atspi& atspi)
    : m_settings(std::move(settings))
    , m_windows(windows)
    , m_probe(probe)
    , m_atspi(atspi)
    , m_bus(QDBusConnection::connectToBus(m_settings.busAddress,
                                          QStringLiteral("scale-%1").arg(m_settings.count)))
{
}

// An early return from run() leaves m_app set, so the process is stopped here. The probe loses its
// target first, so that it does not go on pinging a window whose process is ending.
ScaleRun::~ScaleRun()
{
    m_probe.setTarget(0);
    if (m_app)
        m_app->stop();
    QDBusConnection::disconnectFromBus(m_bus.name());
}

void ScaleRun::note(const QString& row, const QString& value)
{
    m_figures.append({row, value});
    log(row + QStringLiteral(": ") + value);
}

// Reads the probe's longest stall, so it must run before the next beginStep() opens another step.
void ScaleRun::noteStall(const QString& step)
{
    note(QStringLiteral("%1: longest main-thread stall, ms").arg(step), ms(m_probe.longestMs()));
    log(QStringLiteral("  its ping was sent %1 ms into the step").arg(ms(m_probe.longestSentMs())));
}

// Serves all event sources, then tests done(), then the time limit. So done() is tested at least
// once even with a limit of 0, and a condition met in the last turn still counts as success. The
// limit is only looked at between turns: a slow done() can overrun it.
bool ScaleRun::spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_windows.poll();
        if (m_arrivals)
            m_arrivals->poll();
        if (done())
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        // Qt's own descriptors are not in this set, so the sleep is held to 1 ms to get back to
        // processEvents() soon. poll() skips a descriptor of -1, which covers the time before
        // generate() has created m_arrivals.
        pollfd fds[2] = {{m_windows.fd(), POLLIN, 0}, {m_arrivals ? m_arrivals->fd() : -1, POLLIN, 0}};
        ::poll(fds, 2, 1);
    }
}

// The condition is never met, so this lasts the full time. It stands in for a plain sleep because
// events, windows and file arrivals must go on being read meanwhile.
void ScaleRun::spin(int ms)
{
    spinUntil([] { return false; }, ms);
}

// False means that the preparation or one of the two launches failed. A library window that does
// not open is no such failure: the search and the window steps are left out, and the second launch
// is still measured.
bool ScaleRun::run()
{
    std::fprintf(stderr, "library of %d prompts\n", m_settings.count);
    if (!prepareHome() || !generate())
        return false;
    // Done before the first launch, so that this load does not compete with the application being
    // timed.
    measureFts();
    if (!launch(QStringLiteral("first launch")))
        return false;
    settle(QStringLiteral("first launch"));
    captureTexts();
    waitAfterCaptures();
    const bool opened = openLibrary();
    if (opened) {
        settleAfterOpen();
        typeSearch();
    }
    const uint32_t library = m_windows.shownWindow();
    LibrarySteps steps(*this, m_windows, m_probe, m_atspi, library, m_settings.work);
    // With fewer than 20 prompts, or without a library window, the window steps are skipped, and
    // with them the check of the store that looks for their effects.
    const bool stepsRun = opened && library && m_settings.count >= 20;
    if (stepsRun)
        windowSteps(steps);
    // The process is stopped before StoreEffects reads the store, so the check sees what the
    // application left on disk when it ended.
    m_probe.setTarget(0);
    m_app->stop();
    m_app.reset();
    if (stepsRun) {
        const int generated = m_settings.count;
        // The prompts expected to remain are the generated ones plus each capture answered
        // "saved", less those of the source that deleteSource() removes. With 10000 generated, 55
        // saved and 1000 in that source, this is 9055.
        StoreEffects::check(m_settings.work + QStringLiteral("/data/Kestrum/store.sqlite"), generated,
                            generated + m_saved - ScaleLibrary::bulkCount(generated),
                            [this](const QString& row, const QString& value) { note(row, value); });
    }
    // This start finds the library as the captures and window steps left it, so its figures can be
    // held against those of the first launch.
    if (!launch(QStringLiteral("launch after captures")))
        return false;
    settle(QStringLiteral("launch after captures"));
    m_probe.setTarget(0);
    m_app->stop();
    m_app.reset();
    return true;
}

// Also false between two launches, when m_app has been reset.
bool ScaleRun::appRunning() const
{
    return m_app && m_app->running();
}

// Needs the library window open and the application running. If the accessibility bus cannot be
// reached, one FAILED row stands for all the steps, since they find their controls through it.
void ScaleRun::windowSteps(LibrarySteps& steps)
{
    QString error;
    if (!m_atspi.attach(m_app->pid(), 30000, &error)) {
        note(QStringLiteral("window steps"), QStringLiteral("FAILED (%1)").arg(error));
        return;
    }
    // typeSearch() leaves its word in the search field, and the list would stay filtered by it
    // during the steps that follow.
    steps.clearSearch();
    captureWithLibraryShown();
    steps.renameCategory();
    steps.favouriteWithStatistics();
    steps.renameTagInTagsWindow();
    steps.editorCategoryMenu();
    steps.deleteSource();
}

// Lays out the folders below m_settings.work and builds the environment that both launches share.
// The paths named here are the ones that generate() and the store check use again, so they have to
// change together.
bool ScaleRun::prepareHome()
{
    const QString w = m_settings.work;
    for (const char* sub : {"home", "data/Kestrum", "config", "cache/Kestrum"})
        QDir().mkpath(w + QLatin1Char('/') + QLatin1String(sub));
    QDir().mkpath(w + QStringLiteral("/runtime"));
    // The XDG base directory specification asks for a runtime folder that only its owner can
    // access.
    QFile::setPermissions(w + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // QFile::link() fails when the name already exists, so a work folder that has been through
    // this once makes the run end here: each run needs a fresh one.
    if (!QFile::link(m_settings.lexicons, w + QStringLiteral("/cache/Kestrum/lexicon"))) {
        log(QStringLiteral("cannot link the lexicons"));
        return false;
    }
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("HOME"), w + QStringLiteral("/home"));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), w + QStringLiteral("/data"));
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), w + QStringLiteral("/config"));
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), w + QStringLiteral("/cache"));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), w + QStringLiteral("/runtime"));
    m_env.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(m_settings.display));
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_settings.busAddress);
    // AppWindows follows the windows through the X server, so the application must not pick
    // Wayland by itself.
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The window steps find controls by their accessible names.
    m_env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // Both variables would come in from the surrounding desktop session: the first would choose
    // its platform theme, the second would connect the application to its session manager.
    m_env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    m_env.remove(QStringLiteral("SESSION_MANAGER"));
    return true;
}

bool ScaleRun::generate()
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    ScaleLibrary::Options options;
    options.count = m_settings.count;
    // screenshotEvery stays 0 in the options, so this library holds text prompts only.
    if (!ScaleLibrary::write(m_settings.work + QStringLiteral("/data/Kestrum"), options, &error)) {
        log(QStringLiteral("cannot write the library: ") + error);
        return false;
    }
    note(QStringLiteral("library written (store and text files), s"), QString::number(timer.elapsed() / 1000.0, 'f', 1));
    // Created after the library is written, so that the generated files do not count as arrivals;
    // saveText() relies on seeing only new ones.
    m_arrivals = std::make_unique<FileArrivals>(m_settings.work + QStringLiteral("/data/Kestrum/Data"));
    return m_arrivals->ok();
}

void ScaleRun::measureFts()
{
    // The same texts in an FTS5 table of a database of its own: what a
    // prefix query over them costs on this machine, in these minutes.
    const QByteArray path = QString(m_settings.work + QStringLiteral("/fts.sqlite")).toUtf8();
    sqlite3* db = nullptr;
    // SQLite usually hands out a handle even when opening fails, and that one must be closed too.
    // The row is then simply missing; the run goes on.
    if (sqlite3_open(path.constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    // The database is deleted at the end, so it needs no journal, and one transaction around all
    // inserts spares a commit per row.
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; CREATE VIRTUAL TABLE t USING fts5(body); BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(body) VALUES (?)", -1, &insert, nullptr);
    for (int i = 0; i < m_settings.count; ++i) {
        const QByteArray text = ScaleLibrary::textOf(i).toUtf8();
        sqlite3_bind_text(insert, 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement has to be reset before it takes its next binding.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    QList<double> times;
    const QString word = ScaleLibrary::searchWords().first();
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM t WHERE t MATCH ?", -1, &query, nullptr);
    // The same four prefixes that typeSearch() types, so that the two medians can be compared. The
    // quotes make the prefix a string for FTS5 and the star after them makes it a prefix search:
    // "ga"* finds words beginning with ga.
    for (int length = 1; length <= 4; ++length) {
        const QByteArray pattern = "\"" + word.left(length).toUtf8() + "\"*";
        const qint64 start = monotonicNs();
        sqlite3_bind_text(query, 1, pattern.constData(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
        // Stepping to the end puts the fetching of every match into the time, not just that of the
        // first.
        while (sqlite3_step(query) == SQLITE_ROW) {
        }
        sqlite3_reset(query);
        times.append((monotonicNs() - start) / 1e6);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    QFile::remove(QString::fromUtf8(path));
    note(QStringLiteral("FTS5 prefix query on the same texts (\"g\"…\"gard\"), median ms"), ms(median(times)));
}

// Leaves the application running, with the probe aimed at the tray icon and a new step begun,
// which is what settle() expects to find. On failure m_app stays set, and the destructor stops it.
bool ScaleRun::launch(const QString& label)
{
    m_app = std::make_unique<AppProcess>(m_settings.program, m_env, m_settings.work + QStringLiteral("/kestrum.log"));
    m_probe.setTarget(0);
    // Taken before the process is started, so the figure includes loading the program.
    const qint64 start = monotonicNs();
    if (!m_app->start()) {
        log(QStringLiteral("cannot start ") + m_settings.program);
        return false;
    }
    m_windows.follow(m_app->pid());
    // The wait also ends when the process exits, so that an early exit does not cost the full 180
    // s. That is why the icon is tested once more afterwards.
    const bool shown = spinUntil([&] { return m_windows.trayIcon() != 0 || !m_app->running(); }, kLaunchTimeoutMs);
    if (!shown || !m_windows.trayIcon()) {
        note(label + QStringLiteral(": exec → tray icon mapped, ms"), QStringLiteral("none"));
        return false;
    }
    note(label + QStringLiteral(": exec → tray icon mapped, ms"), ms((m_windows.trayIconMappedNs() - start) / 1e6));
    // The library window does not exist yet, so the tray icon is the window through which the main
    // thread can be pinged from here on.
    m_probe.setTarget(m_windows.trayIcon());
    m_probe.beginStep();
    return true;
}

// Gives the second, counted from the call, at which the idle window began, not the one at which it
// was recognised some 4 s later. Nothing is returned when the cap passes or the process ends
// first.
std::optional<double> ScaleRun::waitIdle()
{
    // Until the process has been idle for a while. The pings cost the main
    // thread (and Qt's event reader) CPU of their own, so idle means: the
    // other threads nearly without CPU, and the main thread answering every
    // ping at once.
    QElapsedTimer timer;
    timer.start();
    struct Sample {
        qint64 at;
        QHash<qint64, qint64> workers;
    };
    QList<Sample> samples;
    bool settled = false;
    while (timer.elapsed() < m_settings.settleCapMs && m_app->running()) {
        m_probe.beginWindow();
        spin(500);
        samples.append({timer.elapsed(), m_app->workerCpuMs()});
        m_windowStalls.append(m_probe.windowLongestMs());
        // Keeps the shortest run of samples that still spans 4 s. With samples at 500, 1000 up to
        // 4500 ms, the first stays, since 1000 to 4500 is too short; the sample at 5000 pushes it
        // out. m_windowStalls gets and loses its entries in step with the samples and must stay
        // the same length.
        while (samples.size() > 1 && samples.last().at - samples[1].at >= kSettleWindowMs) {
            samples.removeFirst();
            m_windowStalls.removeFirst();
        }
        if (samples.last().at - samples.first().at < kSettleWindowMs)
            continue;
        qint64 workers = 0;
        // Compared thread by thread: one that began inside the window counts with all its CPU
        // time, one that has ended drops out. A thread going from 300 to 340 ms and a new one with
        // 50 ms make 90, which is below the limit of 100.
        for (auto it = samples.last().workers.cbegin(); it != samples.last().workers.cend(); ++it)
            workers += it.value() - samples.first().workers.value(it.key(), 0);
        const double mainStall = *std::max_element(m_windowStalls.cbegin(), m_windowStalls.cend());
        if (workers < kSettleCpuMs && mainStall < kSettleStallMs) {
            settled = true;
            break;
        }
    }
    // The list is a member, so it is emptied for the next call, whose samples start from none.
    m_windowStalls.clear();
    if (!settled)
        return std::nullopt;
    return (samples.isEmpty() ? timer.elapsed() : samples.first().at) / 1000.0;
}

// Without a value the cap itself is printed: a cap of 60000 ms gives "> 60".
QString ScaleRun::idleSince(const std::optional<double>& seconds) const
{
    return seconds ? QString::number(*seconds, 'f', 1) : QStringLiteral("> %1").arg(m_settings.settleCapMs / 1000);
}

// Belongs right after launch(), whose beginStep() starts the stall figure noted here. Memory is
// read only after the wait, and m_idleKiB is kept as the base for the ratio in
// waitAfterCaptures().
void ScaleRun::settle(const QString& label)
{
    note(label + QStringLiteral(": busy after the icon until, s"), idleSince(waitIdle()));
    noteStall(label + QStringLiteral(" (icon → settled)"));
    m_idleKiB = m_app->residentKiB();
    note(label + QStringLiteral(": idle resident memory, MiB"), mib(m_idleKiB));
    note(label + QStringLiteral(": of it anonymous (heap), MiB"), mib(m_app->anonymousKiB()));
}

// Returns the application's answer, the name of the D-Bus error, or "saved without a file" when no
// file turns up within 10 s; in that last case elapsedMs is left as it was. Callers should use the
// time only when the outcome is "saved".
QString ScaleRun::saveText(const QString& text, double* elapsedMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("SaveText"));
    call << text;
    // Reads what is still waiting and then forgets it, so that a late file of an earlier capture
    // is not taken for this one's.
    m_arrivals->poll();
    m_arrivals->reset();
    const qint64 start = monotonicNs();
    // Sent without blocking, because the file may arrive before the answer and the arrivals have
    // to be read meanwhile.
    QDBusPendingCall pending = m_bus.asyncCall(call, kCallTimeoutMs);
    qint64 answered = 0;
    spinUntil([&] {
        if (!answered && pending.isFinished())
            answered = monotonicNs();
        return answered != 0;
    }, kCallTimeoutMs + 1000);
    QDBusPendingReply<QString> reply = pending;
    const QString outcome = reply.isError() ? reply.error().name() : reply.value();
    if (outcome == QLatin1String("saved")) {
        // Answered once the file is on disk; wait for it if not.
        spinUntil([&] { return m_arrivals->firstArrivalNs() != 0; }, 10000);
        if (!m_arrivals->firstArrivalNs())
            return QStringLiteral("saved without a file");
    }
    // A capture is finished when both the answer and the file are there: an answer after 30 ms and
    // a file after 34 ms give 34, a file after 25 ms gives 30.
    const qint64 end = std::max(answered, m_arrivals->firstArrivalNs());
    *elapsedMs = (end - start) / 1e6;
    return outcome;
}

// The texts are numbered from 1000000, far above the generated prompts, and
// captureWithLibraryShown() starts at 2000000, so a capture does not repeat a text already in the
// library. Only answers of "saved" enter the times and m_saved; the others are counted by their
// wording.
void ScaleRun::captureTexts()
{
    m_probe.beginStep();
    QList<double> times;
    QMap<QString, int> others;
    for (int k = 0; k < m_settings.captures; ++k) {
        double elapsed = 0;
        const QString outcome = saveText(
            QStringLiteral("Captured while measuring, number %1: ").arg(k) + ScaleLibrary::textOf(1000000 + k), &elapsed);
        if (outcome == QLatin1String("saved")) {
            times.append(elapsed);
            ++m_saved;
        } else {
            others[outcome] += 1;
        }
        spin(50);
    }
    const QString n = QString::number(m_settings.captures);
    note(QStringLiteral("SaveText → file on disk, median of %1, ms").arg(n), ms(median(times)));
    note(QStringLiteral("SaveText → file on disk, slowest of %1, ms").arg(n),
         ms(times.isEmpty() ? -1 : *std::max_element(times.begin(), times.end())));
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        note(QStringLiteral("SaveText answered \"%1\"").arg(it.key()), QString::number(it.value()));
    noteStall(QStringLiteral("captures"));
}

// Sets the memory after a pause against that right after the captures and against the idle value
// from settle(): 300 MiB later with 200 MiB idle reads "300 (1.50×)". Without a positive idle
// value the ratio is a dash.
void ScaleRun::waitAfterCaptures()
{
    const long right = m_app->residentKiB();
    spin(m_settings.afterCapturesWaitMs);
    const long later = m_app->residentKiB();
    const long laterAnonymous = m_app->anonymousKiB();
    note(QStringLiteral("resident right after the captures, MiB"), mib(right));
    note(QStringLiteral("resident %1 s after the captures, MiB (× idle)").arg(m_settings.afterCapturesWaitMs / 1000),
         QStringLiteral("%1 (%2×)").arg(mib(later), m_idleKiB > 0 ? QString::number(double(later) / m_idleKiB, 'f', 2)
                                                                  : QStringLiteral("–")));
    note(QStringLiteral("of it anonymous (heap), MiB"), mib(laterAnonymous));
}

// Returns when the last change was seen, or 0 if there was none. A change seen at 400 ms and
// followed by quiet ends the wait at about 1400 ms and returns 400. Without pixels from before,
// the first valid grab counts as a change. The callback changed_ runs at each change, watch at
// every turn.
qint64 ScaleRun::lastChangeNs(unsigned window, const QByteArray& beforeData, int beforeWidth, int beforeHeight,
                              int quietMs, int timeoutMs, bool* blank, bool* timedOut,
                              const std::function<void(qint64, const AppWindows::Pixels&)>& changed_,
                              const std::function<void()>& watch)
{
    // Still: no change for `quietMs` while the main thread answered every
    // ping within kQuietStallMs (a frozen window does not change either).
    AppWindows::Pixels reference{beforeWidth, beforeHeight, beforeData};
    qint64 changed = 0;
    qint64 quietFrom = monotonicNs();
    // With the pixels from before the action, the first grab waits a turn of
    // grabs: one at once would only keep the server from the application.
    qint64 lastGrab = reference.isValid() ? quietFrom : 0;
    m_probe.beginWindow();
    *timedOut = !spinUntil([&] {
        if (watch)
            watch();
        const qint64 now = monotonicNs();
        // At most one grab per 15 ms, which is also how finely the time of a change can be told.
        // watch runs ahead of this test and is not held back by it.
        if (now - lastGrab < 15'000'000)
            return false;
        lastGrab = now;
        const AppWindows::Pixels pixels = m_windows.grab(window);
        // A failed grab says nothing about stillness, so neither the change nor the quiet time is
        // judged on it.
        if (!pixels.isValid())
            return false;
        if (!reference.isValid() || AppWindows::differs(reference, pixels)) {
            reference = pixels;
            changed = now;
            if (changed_)
                changed_(now, pixels);
            quietFrom = now;
            m_probe.beginWindow();
            return false;
        }
        if (now - quietFrom < qint64(quietMs) * 1'000'000)
            return false;
        // The picture stood still, but the main thread was stuck for part of that time, so the
        // quiet time starts over. The time of the last change stays, since nothing new was drawn.
        if (m_probe.windowLongestMs() >= kQuietStallMs) {
            quietFrom = now;
            m_probe.beginWindow();
            return false;
        }
        return true;
    }, timeoutMs);
    *blank = reference.isValid() && AppWindows::isBlank(reference);
    return changed;
}

// False only if no window is mapped after the call. A window that is still changing at the time
// limit is noted as such and counts as opened, so the steps after it are run.
bool ScaleRun::openLibrary()
{
    m_probe.beginStep();
    // Forgets any window seen earlier, so that the one waited for below is the one this call
    // brings up.
    m_windows.forgetShownWindow();
    const qint64 start = monotonicNs();
    QDBusPendingCall pending = m_bus.asyncCall(
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("ShowLibrary")), kCallTimeoutMs);
    qint64 answered = 0;
    const bool mapped = spinUntil([&] {
        if (!answered && pending.isFinished())
            answered = monotonicNs();
        return answered && m_windows.shownWindow();
    }, kPaintTimeoutMs);
    note(QStringLiteral("first library open: ShowLibrary answered, ms"),
         answered ? ms((answered - start) / 1e6) : QStringLiteral("none"));
    if (!mapped) {
        note(QStringLiteral("first library open: window mapped, ms"), QStringLiteral("none"));
        return false;
    }
    note(QStringLiteral("first library open: window mapped, ms"), ms((m_windows.shownWindowMappedNs() - start) / 1e6));
    bool blank = false;
    bool timedOut = false;
    // One entry per change seen. Which area the first card takes is known only once the window is
    // still, so the frames are kept and searched afterwards.
    QList<QPair<qint64, FrameTiles>> frames;
    const qint64 painted =
        lastChangeNs(m_windows.shownWindow(), {}, 0, 0, kQuietMs, kPaintTimeoutMs, &blank, &timedOut,
                     [&](qint64 at, const AppWindows::Pixels& pixels) { frames.append({at, FrameTiles(pixels)}); });
    QString value = timedOut ? QStringLiteral("still changing after %1 s").arg(kPaintTimeoutMs / 1000)
                             : ms((std::max(painted, m_windows.shownWindowMappedNs()) - start) / 1e6);
    if (blank)
        value += QStringLiteral(" (blank)");
    note(QStringLiteral("first library open: content drawn (last change before 1 s still and answering), ms"), value);
    noteStall(QStringLiteral("first library open"));
    // noteFirstCard() takes the last frame as the finished picture, and a window that is still
    // changing has none.
    if (!timedOut)
        noteFirstCard(frames, start);
    return true;
}

void ScaleRun::settleAfterOpen()
{
    // The keys are typed once the work the first showing starts is done:
    // the prompts' file texts come in seconds after the open, and the list
    // they change then would be timed as a key's answer (and the query the
    // keys are held against searches those texts).
    m_probe.beginStep();
    note(QStringLiteral("first library open: busy after it was drawn until, s"), idleSince(waitIdle()));
    noteStall(QStringLiteral("first library open: background work"));
}

// Finds the area of the first card in the settled window, then the earliest recorded frame that
// agrees with the last one inside that area. If the frames at 300, 420 and 900 ms differ there
// only in the first, the result is 420.
void ScaleRun::noteFirstCard(const QList<QPair<qint64, FrameTiles>>& frames, qint64 start)
{
    const QString row = QStringLiteral("first library open: first card drawn as it ends up, ms");
    // Read after the window settled: the tree is asked of the main thread.
    QString error;
    if (!m_atspi.attached() && !m_atspi.attach(m_app->pid(), 30000, &error)) {
        note(row, QStringLiteral("FAILED (%1)").arg(error));
        return;
    }
    const auto isCopy = [](const Atspi::Node& n) {
        return n.role == QLatin1String("push button") && n.name == QLatin1String("Copy prompt") && !n.visible.isEmpty();
    };
    // A freshly attached tree may not list the cards at its first reading:
    // read again until one reading holds the window and its cards.
    QList<Atspi::Node> all;
    QString frame;
    QRect window;
    // Both containers point into the list of nodes, so they are emptied and refilled whenever the
    // tree is read again, and the list must not change while they are in use.
    QList<const Atspi::Node*> copies;
    QHash<QString, const Atspi::Node*> byPath;
    QElapsedTimer waited;
    waited.start();
    while (true) {
        all = m_atspi.nodes();
        frame.clear();
        window = QRect();
        copies.clear();
        byPath.clear();
        // The first pass fixes which window shows cards, the second collects that window's buttons
        // and extents; the window's own node may come anywhere in the list.
        for (const Atspi::Node& n : all) {
            byPath.insert(n.path, &n);
            if (isCopy(n) && frame.isEmpty())
                frame = n.top; // the window that shows cards
        }
        for (const Atspi::Node& n : all) {
            if (n.path == frame)
                window = n.extents;
            if (n.top == frame && isCopy(n))
                copies.append(&n);
        }
        if (!window.isEmpty() && !copies.isEmpty())
            break;
        // Gives up at once when the tree does not answer, otherwise after 10 s of repeated
        // readings. The row tells which of the pieces was still lacking.
        if (m_atspi.unanswered() || waited.elapsed() > 10000) {
            note(row, m_atspi.unanswered() ? QStringLiteral("FAILED (the tree went unanswered)")
                      : frame.isEmpty()   ? QStringLiteral("– (no card shown)")
                                          : QStringLiteral("FAILED (the cards' window has no extents)"));
            return;
        }
        spin(200);
    }
    // The first card: the top one, then the leftmost; its region is the
    // largest ancestor of its copy button holding no other card's button.
    const Atspi::Node* first = *std::min_element(copies.cbegin(), copies.cend(), [](const auto* a, const auto* b) {
        return std::pair(a->extents.top(), a->extents.left()) < std::pair(b->extents.top(), b->extents.left());
    });
    QRect card = first->visible;
    // Climbs from the copy button towards the window. An ancestor that holds the centre of another
    // card's button spans several cards, so the one below it is kept. With a single card the climb
    // goes on until just below the window.
    for (const Atspi::Node* up = byPath.value(first->parent); up && up->path != frame; up = byPath.value(up->parent)) {
        const bool alone = std::none_of(copies.cbegin(), copies.cend(), [&](const Atspi::Node* other) {
            return other != first && up->extents.contains(other->extents.center());
        });
        if (!alone || up->visible.isEmpty())
            break;
        card = up->visible;
    }
    // The tree gives screen coordinates, while the frames were grabbed from the window, so the
    // window's corner is subtracted.
    card.translate(-window.topLeft());
    if (frames.isEmpty()) {
        note(row, QStringLiteral("none"));
        return;
    }
    const FrameTiles& last = frames.last().second;
    // The frames are in order of time, so the first match is the earliest. The last frame is among
    // them and is compared with itself.
    for (const auto& [at, tiles] : frames) {
        if (tiles.sameInside(last, card)) {
            note(row, QStringLiteral("%1 (card %2×%3 at %4,%5)")
                          .arg(ms((at - start) / 1e6))
                          .arg(card.width())
                          .arg(card.height())
                          .arg(card.left())
                          .arg(card.top()));
            return;
        }
    }
    note(row, QStringLiteral("none"));
}

// The same timing as in captureTexts(), now with a window that may have to take in each new
// prompt. These captures add to m_saved as well, since the store check expects them among the
// prompts.
void ScaleRun::captureWithLibraryShown()
{
    constexpr int kCaptures = 5;
    m_probe.beginStep();
    QList<double> times;
    for (int k = 0; k < kCaptures; ++k) {
        double elapsed = 0;
        const QString outcome = saveText(QStringLiteral("Captured with the library shown, number %1: ").arg(k)
                                             + ScaleLibrary::textOf(2000000 + k),
                                         &elapsed);
        if (outcome == QLatin1String("saved")) {
            times.append(elapsed);
            ++m_saved;
        }
        spin(200);
    }
    // The window may take the new prompts after the last answer.
    spin(3000);
    note(QStringLiteral("SaveText with the library window shown → file on disk, median of %1, ms").arg(kCaptures),
         ms(median(times)));
    noteStall(QStringLiteral("captures with the library window shown"));
}

// Returns the list's area in window coordinates, or an empty rectangle when a landmark is not
// found; typeSearch() then falls back on fixed numbers. The list is taken to be the largest
// visible node right of the category search button and below the search field.
QRect ScaleRun::collectionArea(unsigned window)
{
    QString error;
    if (!m_atspi.attached() && !m_atspi.attach(m_app->pid(), 30000, &error)) {
        log(QStringLiteral("no accessibility bus for the list's area: ") + error);
        return {};
    }
    const QList<Atspi::Node> all = m_atspi.nodes();
    std::optional<Atspi::Node> sidebar;
    for (const Atspi::Node& n : all) {
        if (n.role == QLatin1String("push button") && n.name == QLatin1String("Search categories")
            && !n.visible.isEmpty())
            sidebar = n;
    }
    if (!sidebar)
        return {};
    // The search field: the text field under the point the keystrokes click.
    const QPoint origin = -m_windows.fromScreen(window, QPoint(0, 0));
    // For a window at 100,50 on the screen, fromScreen() turns 0,0 into -100,-50, so the origin is
    // 100,50 and the field is looked for at 490,104.
    const QPoint field = origin + QPoint(kSearchFieldX, kSearchFieldY);
    std::optional<Atspi::Node> search;
    for (const Atspi::Node& n : all) {
        if (n.top == sidebar->top && n.role == QLatin1String("text") && n.visible.contains(field))
            search = n;
    }
    if (!search)
        return {};
    std::optional<Atspi::Node> largest;
    for (const Atspi::Node& n : all) {
        // Containers that span the whole window start left of the sidebar button's right edge and
        // drop out here; otherwise the largest node would be the window itself.
        if (n.top != sidebar->top || n.visible.isEmpty() || n.visible.left() <= sidebar->visible.right()
            || n.visible.top() <= search->visible.bottom())
            continue;
        if (!largest || n.visible.width() * n.visible.height() > largest->visible.width() * largest->visible.height())
            largest = n;
    }
    // Back from screen to window coordinates, as grab() and DrawingWatch take them: with the
    // origin at 100,50, a list at 360,200 becomes 260,150.
    return largest ? largest->visible.translated(-origin) : QRect();
}

// Types the first four letters of a search word one by one and takes two times for each: when the
// list first changed and when the whole window came to rest. Waiting for rest after each key keeps
// its redrawing out of the next key's time.
void ScaleRun::typeSearch()
{
    const unsigned window = m_windows.shownWindow();
    m_windows.activate(window);
    spin(300);
    // The list's own area: the search field's echo is not a change of it.
    QRect list = collectionArea(window);
    if (list.isEmpty()) {
        // The window's part right of the sidebar and below the toolbar, as
        // the window is laid out at its first size.
        const AppWindows::Pixels whole = m_windows.grab(window);
        list = QRect(kListLeft, kListTop, whole.width - kListLeft, whole.height - kListTop);
        log(QStringLiteral("the list's area not on the accessibility bus: the fixed one taken"));
    }
    if (list.isEmpty() || list.width() < 100 || list.height() < 100)
        note(QStringLiteral("search keystroke → list changed"), QStringLiteral("FAILED (the list's area not found)"));
    else
        log(QStringLiteral("the list's area: %1×%2 at %3,%4").arg(list.width()).arg(list.height()).arg(list.x()).arg(list.y()));
    // The search field sits in the toolbar, right of the sidebar.
    m_windows.click(window, kSearchFieldX, kSearchFieldY);
    // The first key XTest sends switches the core keyboard to XTest's own
    // device: every client is told the keyboard changed and reads its keymap
    // again. A keyboard in use does not do that at every keystroke, so a
    // Shift tap takes that switch before the timed keys.
    m_windows.tap(kShiftL);
    // The list's change is timed by the server's report of the drawing that
    // made it: grabbing the list at every turn would keep the server busy
    // while the application draws, and time the change one grab late.
    DrawingWatch drawing(m_settings.display, window, list);
    if (!drawing.ok())
        log(QStringLiteral("no DAMAGE reports from the X server: the list's change timed by its grabs"));
    // Lets the effects of the click and the Shift tap pass before the step begins, so that they do
    // not count towards the first key.
    spin(300);
    m_probe.beginStep();
    QList<double> times;
    QList<double> listTimes;
    QList<double> grabbedTimes;
    int unchanged = 0;
    int listUnchanged = 0;
    const QString word = ScaleLibrary::searchWords().first();
    for (const QChar c : word.left(4)) {
        // Both pictures are taken before the clock starts, so the cost of grabbing them is not
        // part of the key's time.
        const AppWindows::Pixels before = m_windows.grab(window);
        const AppWindows::Pixels listBefore = m_windows.grab(window, list);
        // Drops the reports of drawing done before the key, which would otherwise be taken for its
        // answer.
        drawing.takeDrawnNs();
        const qint64 start = monotonicNs();
        if (!m_windows.tap(c.unicode()))
            break;
        // The list's first change: its area taken after each drawing into
        // it (without the reports: at every turn of the wait for the window
        // to settle). The time is the report of the last drawing before the
        // first grab that shows the change, and that grab's return.
        qint64 listChanged = 0;
        qint64 listGrabbed = 0;
        // Handed to lastChangeNs(), which calls it at every turn. Once a change is found it
        // returns at once, so only the first change of each key is timed.
        const auto watchList = [&] {
            if (listChanged || !listBefore.isValid())
                return;
            const qint64 drawn = drawing.ok() ? drawing.takeDrawnNs() : 0;
            // No drawing reported since the last look means that the list cannot have changed,
            // which saves a grab.
            if (drawing.ok() && !drawn)
                return;
            const AppWindows::Pixels now = m_windows.grab(window, list);
            if (now.isValid() && AppWindows::differs(listBefore, now)) {
                listGrabbed = monotonicNs();
                // A drawing reported at 42 ms whose grab comes back at 47 ms gives 42 as the
                // list's time and 47 as the grabbed one. Without reports both are 47.
                listChanged = drawn ? drawn : listGrabbed;
            }
        };
        bool blank = false;
        bool timedOut = false;
        const qint64 changed = lastChangeNs(window, before.data, before.width, before.height, kQuietMs,
                                            kPaintTimeoutMs, &blank, &timedOut, {}, watchList);
        // Since the picture from before the key was passed in, 0 means that nothing in the window
        // changed; such a key is counted apart and stays out of the median.
        if (!changed)
            ++unchanged;
        else
            times.append((changed - start) / 1e6);
        if (listChanged) {
            listTimes.append((listChanged - start) / 1e6);
            grabbedTimes.append((listGrabbed - start) / 1e6);
        } else if (listBefore.isValid()) {
            // Counted only if there was a picture of the list to compare with, since without one
            // nothing can be said about the list.
            ++listUnchanged;
        }
        log(QStringLiteral("keystroke \"%1\": list changed %2 (grabbed %3), window settled %4")
                .arg(c)
                .arg(listChanged ? ms((listChanged - start) / 1e6) : QStringLiteral("no"))
                .arg(listChanged ? ms((listGrabbed - start) / 1e6) : QStringLiteral("no"))
                .arg(changed ? ms((changed - start) / 1e6) : QStringLiteral("no")));
    }
    note(QStringLiteral("search keystroke → list changed (\"g\"…\"gard\"), median ms"), ms(median(listTimes)));
    note(QStringLiteral("search keystroke → list changed, slowest ms"),
         ms(listTimes.isEmpty() ? -1 : *std::max_element(listTimes.begin(), listTimes.end())));
    // The upper bound to the row above: by the time this grab returned, the change was certainly
    // in the picture.
    note(QStringLiteral("search keystroke → list's change grabbed, median ms"), ms(median(grabbedTimes)));
    if (listUnchanged)
        note(QStringLiteral("search keystrokes that did not change the list"), QString::number(listUnchanged));
    note(QStringLiteral("search keystroke → window settled (\"g\"…\"gard\"), median ms"), ms(median(times)));
    note(QStringLiteral("search keystroke → window settled, slowest ms"),
         ms(times.isEmpty() ? -1 : *std::max_element(times.begin(), times.end())));
    if (unchanged)
        note(QStringLiteral("search keystrokes that changed nothing"), QString::number(unchanged));
    noteStall(QStringLiteral("search keystrokes"));
}

} // namespace kestrum::bench
