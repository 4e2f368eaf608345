// Start-up of the real application: the time from starting the `kestrum`
// process to its tray icon asking to be shown, with a library of 10k prompts,
// and the resident memory a few seconds later, when it sits idle.
//
// This program is the tray host itself: it owns the system-tray selection of
// the X screen and notes when the icon's dock request arrives, so the
// application needs no marker of its own. Each run gets a private D-Bus
// session and its own XDG folders; the first run starts with an empty cache
// (first start after installation), the later ones with the cache the first
// one left (a normal start).
//
// Needs an X server (DISPLAY; Xvfb will do) and `dbus-daemon`.
// Usage: bench_startup [path/to/kestrum] [runs (default 5)] [prompts (default 10000)]
#include "core/migrations/DataMigrationService.h"
#include "core/store/AppModelContainer.h"
#include "core/store/DataLocations.h"
#include "core/store/FileStorageManager.h"
#include "BenchPrompts.h"
#include "core/store/PromptItem.h"
#include "platform/lexical/LexicalSentenceEmbedder.h"
#include "platform/lexical/LexicalSources.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <xcb/xcb.h>

using namespace kestrum;

namespace {

constexpr int settleMs = 3000;
constexpr int startTimeoutMs = 20000;

// A library as the application keeps it: the store and one text file per prompt.
bool seedLibrary(int count)
{
    QString error;
    std::unique_ptr<AppModelContainer> container = AppModelContainer::open(DataLocations::storeFile(), &error);
    if (!container) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(error));
        return false;
    }
    FileStorageManager files(DataLocations::dataFolder());
    ModelContext& context = container->mainContext();
    return context.transaction([&] {
        for (int i = 0; i < count; ++i) {
            const QUuid id = QUuid::createUuid();
            const std::optional<QString> path =
                files.saveText(QString("Write a short text number %1 about gardens, code and travel.").arg(i), id);
            if (!path || !context.insertPrompt(bench::benchPrompt(i, id, *path)))
                return false;
        }
        return true;
    });
}

// Owns _NET_SYSTEM_TRAY_S<n> and answers dock requests as a tray would.
class TrayHost {
public:
    TrayHost()
        : m_c(xcb_connect(nullptr, &m_screenNumber))
    {
        if (int error = xcb_connection_has_error(m_c)) {
            std::fprintf(stderr, "no X connection (error %d)\n", error);
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < m_screenNumber; ++i)
            xcb_screen_next(&it);
        xcb_screen_t* screen = it.data;
        m_selection = atom(QByteArray("_NET_SYSTEM_TRAY_S") + QByteArray::number(m_screenNumber));
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");

        m_window = xcb_generate_id(m_c);
        const quint32 values[] = {screen->black_pixel, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 64, 64, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const quint32 horizontal = 0;
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_SYSTEM_TRAY_ORIENTATION"),
                            XCB_ATOM_CARDINAL, 32, 1, &horizontal);
        const quint32 visual = screen->root_visual;
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_SYSTEM_TRAY_VISUAL"),
                            XCB_ATOM_VISUALID, 32, 1, &visual);
        xcb_map_window(m_c, m_window);
        xcb_set_selection_owner(m_c, m_window, m_selection, XCB_CURRENT_TIME);

        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = screen->root;
        manager.type = atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = m_selection;
        manager.data.data32[2] = m_window;
        xcb_send_event(m_c, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
        xcb_flush(m_c);

        auto* owner = xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_selection), nullptr);
        m_ok = owner && owner->owner == m_window;
        std::free(owner);
    }
    ~TrayHost()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    bool ok() const { return m_ok; }

    // Waits for the next dock request and embeds its window; false on timeout
    // or when `stillRunning` says the client is gone.
    bool waitForDock(int timeoutMs, const std::function<bool()>& stillRunning)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                const bool docked = handle(event);
                std::free(event);
                if (docked)
                    return true;
            }
            if (!stillRunning())
                return false;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, 5);
        }
        return false;
    }

private:
    xcb_atom_t atom(const QByteArray& name)
    {
        auto* reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<quint16>(name.size()), name.constData()), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    bool handle(xcb_generic_event_t* event)
    {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        // Opcode 0: SYSTEM_TRAY_REQUEST_DOCK, the icon window in the third field.
        if (message->type != m_opcode || message->data.data32[1] != 0)
            return false;
        const xcb_window_t icon = message->data.data32[2];
        xcb_reparent_window(m_c, icon, m_window, 0, 0);
        xcb_map_window(m_c, icon);
        xcb_flush(m_c);
        return true;
    }

    int m_screenNumber = 0;
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    bool m_ok = false;
};

// A D-Bus session of our own, so a running instance elsewhere is not asked
// to show its library instead.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

long residentKiB(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The launch's data migrations on the prepared library, in this process: the
// part of the start-up that grows with the library.
// A first, unmeasured run leaves the library as an earlier launch would
// (the new tag records get their dictionary forms); then the median of three.
// The first launch on a library looks at every prompt; later launches find
// the library unchanged since and skip the steps.
double firstMigrationsMs = -1;

double migrationsMs()
{
    QString error;
    std::unique_ptr<AppModelContainer> container = AppModelContainer::open(DataLocations::storeFile(), &error);
    if (!container)
        return -1;
    QElapsedTimer first;
    first.start();
    DataMigrationService::shared().runStartupMigrations(container->mainContext());
    firstMigrationsMs = first.nsecsElapsed() / 1e6;
    QList<double> times;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        DataMigrationService::shared().runStartupMigrations(container->mainContext());
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

struct Run {
    double startMs = 0;
    long rssKiB = 0;
};

std::optional<Run> runOnce(TrayHost& tray, const QString& program, const QProcessEnvironment& environment)
{
    PrivateBus bus;
    if (bus.address().isEmpty()) {
        std::fprintf(stderr, "no private D-Bus session (dbus-daemon)\n");
        return std::nullopt;
    }
    QProcessEnvironment env = environment;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    child.start(program, {});
    if (!child.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return std::nullopt;
    }
    const bool docked = tray.waitForDock(startTimeoutMs, [&] { return child.state() == QProcess::Running; });
    Run run;
    run.startMs = timer.nsecsElapsed() / 1e6;
    if (docked) {
        QThread::msleep(settleMs);
        run.rssKiB = residentKiB(child.processId());
    } else {
        std::fprintf(stderr, "no tray icon within %d ms\n", startTimeoutMs);
    }
    child.terminate();
    if (!child.waitForFinished(5000))
        child.kill();
    child.waitForFinished(5000);
    return docked ? std::optional<Run>(run) : std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString program =
        args.size() > 1 ? args[1] : QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/kestrum");
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    const int prompts = args.size() > 3 ? std::max(0, args[3].toInt()) : 10000;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X server: set DISPLAY (Xvfb :99 & DISPLAY=:99 %s)\n", argv[0]);
        return 2;
    }

    QTemporaryDir root;
    for (const char* sub : {"data", "config", "cache", "runtime"})
        QDir(root.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath("data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath("config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath("cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath("runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QElapsedTimer seedTimer;
    seedTimer.start();
    if (!seedLibrary(prompts))
        return 1;
    std::printf("library: %d prompts with their text files (%lld ms to prepare)\n", prompts,
                static_cast<long long>(seedTimer.elapsed()));
    const double laterMigrations = migrationsMs();
    std::printf("launch data migrations on it, in this process: first %.1f ms, later launches %.1f ms (median of 3)\n",
                firstMigrationsMs, laterMigrations);

    // The application builds missing lexicons in the background after its
    // first start, which takes a minute and hundreds of megabytes; measure
    // the steady state, in which they are built.
    QElapsedTimer lexiconTimer;
    lexiconTimer.start();
    {
        lexical::LexicalEmbedderOptions options;
        options.cacheDirectory = root.filePath("cache") + QStringLiteral("/Kestrum/lexicon");
        const lexical::LexicalSentenceEmbedder embedder(options);
        for (const QString& language : lexical::LexicalSourceLocator::knownLanguages()) {
            if (embedder.hasLanguage(language))
                embedder.prepare(language);
        }
    }
    std::printf("lexicons built beforehand in %lld ms\n", static_cast<long long>(lexiconTimer.elapsed()));

    // One tray for all runs: it also keeps a bare X server from resetting
    // between them, when its last client leaves.
    TrayHost tray;
    if (!tray.ok()) {
        std::fprintf(stderr, "cannot own the tray selection (is another tray running?)\n");
        return 1;
    }
    QList<double> warmStarts;
    QList<long> warmRss;
    for (int i = 0; i < runs; ++i) {
        const std::optional<Run> run = runOnce(tray, program, env);
        if (!run)
            return 1;
        std::printf("run %d (%s): tray icon after %6.1f ms, resident %5.1f MiB after %d s idle\n", i + 1,
                    i == 0 ? "first launch" : "later launch", run->startMs, run->rssKiB / 1024.0, settleMs / 1000);
        if (i > 0) {
            warmStarts.append(run->startMs);
            warmRss.append(run->rssKiB);
        }
    }
    if (!warmStarts.isEmpty()) {
        std::sort(warmStarts.begin(), warmStarts.end());
        std::sort(warmRss.begin(), warmRss.end());
        std::printf("median of warm runs: tray icon after %.1f ms (goal 100), resident %.1f MiB (goal 60)\n",
                    warmStarts[warmStarts.size() / 2], warmRss[warmRss.size() / 2] / 1024.0);
    }
    return 0;
}
