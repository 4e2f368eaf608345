/*
 * Reads an application's accessibility tree over D-Bus, so that a caller can find controls by
 * role, name or description. attach() must succeed first: it finds the accessibility bus through
 * the session bus, then the connection that belongs to the pid, and the later calls go to that
 * connection. nodes() walks the tree with children() and read(), and waitFor() repeats the walk
 * until a node matches. They share m_unanswered, which a timed-out call sets and which ends both
 * the walk and the waiting.
 */
#include "Atspi.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>

namespace kestrum::bench {
namespace {

const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
// A stalled main thread answers late; a step waits for it rather than
// failing, up to this.
constexpr int kCallTimeoutMs = 20000;
// The error name of a call that timed out, which tells a stalled application from one that refused
// the call.
const QString kNoReply = QStringLiteral("org.freedesktop.DBus.Error.NoReply");

// A property arrives wrapped in a D-Bus variant; a value that isn't wrapped passes through
// unchanged.
QVariant unwrap(const QVariant& value)
{
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

} // namespace

// Role and name must match exactly. Both are copied into the predicate, so it may outlive the
// arguments.
Atspi::Predicate byName(const QString& role, const QString& name)
{
    return [role, name](const Atspi::Node& n) { return n.role == role && n.name == name && n.clickable(); };
}

// A part of the description is enough here. read() fetches descriptions only for roles containing
// "button"; for other roles the text is searched in an empty string.
Atspi::Predicate byDescription(const QString& role, const QString& text)
{
    return
        [role, text](const Atspi::Node& n) { return n.role == role && n.description.contains(text) && n.clickable(); };
}

// m_bus starts under a name that was never connected, so the first attach() finds it closed and
// opens the real one.
Atspi::Atspi(const QString& sessionBus)
    : m_sessionBus(sessionBus)
    , m_name(QStringLiteral("scale-a11y"))
    , m_bus(QStringLiteral("scale-a11y-none"))
{ }

Atspi::~Atspi()
{
    QDBusConnection::disconnectFromBus(m_name);
}

bool Atspi::attach(qint64 pid, int timeoutMs, QString* error)
{
    m_app.clear();
    QElapsedTimer timer;
    timer.start();
    if (!m_bus.isConnected()) {
        // Needed only to ask for the address of the accessibility bus, so it is dropped right
        // after the answer.
        QDBusConnection session = QDBusConnection::connectToBus(m_sessionBus, QStringLiteral("scale-a11y-session"));
        QDBusReply<QString> address =
            session.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        QDBusConnection::disconnectFromBus(QStringLiteral("scale-a11y-session"));
        if (!address.isValid()) {
            *error = QStringLiteral("no accessibility bus: ") + address.error().message();
            return false;
        }
        m_bus = QDBusConnection::connectToBus(address.value(), m_name);
        if (!m_bus.isConnected()) {
            *error = QStringLiteral("cannot connect to the accessibility bus ") + address.value();
            return false;
        }
    }
    while (timer.elapsed() < timeoutMs) {
        const QStringList names = m_bus.interface()->registeredServiceNames().value();
        for (const QString& name : names) {
            // Unique names start with a colon. The others are further names of the same
            // connections and would only repeat the check.
            if (!name.startsWith(QLatin1Char(':')))
                continue;
            if (m_bus.interface()->servicePid(name).value() != pid)
                continue;
            // Its root answers once the application has a window.
            m_app = name;
            // children() sends its call to m_app, so the name is set before the test and cleared
            // again if no window is listed. A process can own several connections, hence the
            // search goes on.
            if (!children(kRoot).isEmpty())
                return true;
            m_app.clear();
        }
        // The time limit is tested only between rounds, so a slow call can take longer than it.
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
    *error = QStringLiteral("the application did not appear on the accessibility bus");
    return false;
}

QList<QString> Atspi::children(const QString& path)
{
    QList<QString> paths;
    const QDBusMessage reply =
        m_bus.call(QDBusMessage::createMethodCall(m_app, path, kAccessible, QStringLiteral("GetChildren")),
                   QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // An empty list can mean no children or a failed call; the flag records a timeout and is
        // never cleared here.
        m_unanswered = m_unanswered || reply.errorName() == kNoReply;
        return paths;
    }
    const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString bus;
        QDBusObjectPath object;
        argument.beginStructure();
        argument >> bus >> object;
        argument.endStructure();
        // Later calls pair a path with m_app, so a child living on another connection could not be
        // addressed and is left out.
        if (bus == m_app)
            paths.append(object.path());
    }
    argument.endArray();
    return paths;
}

bool Atspi::read(Node& node)
{
    const auto call = [&](const QString& interface, const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(m_app, node.path, interface, method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::Block, kCallTimeoutMs);
    };
    const auto property = [&](const QString& name) {
        const QDBusMessage reply =
            call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {kAccessible, name});
        return reply.arguments().isEmpty() ? QString() : unwrap(reply.arguments().first()).toString();
    };
    const QDBusMessage role = call(kAccessible, QStringLiteral("GetRoleName"), {});
    // Without a role the node is given up; a failure of the later calls just leaves its field
    // empty.
    if (role.type() != QDBusMessage::ReplyMessage || role.arguments().isEmpty()) {
        m_unanswered = m_unanswered || role.errorName() == kNoReply;
        return false;
    }
    node.role = role.arguments().first().toString();
    node.name = property(QStringLiteral("Name"));
    if (node.role.contains(QLatin1String("button")))
        node.description = property(QStringLiteral("Description"));
    // Coordinate type 0 asks for screen positions. It has to be unsigned to match the method's
    // signature.
    const QDBusMessage extents =
        call(QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {QVariant::fromValue(0u)});
    if (extents.type() == QDBusMessage::ReplyMessage && !extents.arguments().isEmpty()) {
        const QDBusArgument argument = extents.arguments().first().value<QDBusArgument>();
        int x = 0, y = 0, w = 0, h = 0;
        argument.beginStructure();
        argument >> x >> y >> w >> h;
        argument.endStructure();
        // Cut against the parent's visible part below: a 100×50 child at (350, 280) in a parent
        // showing 400×300 from (0, 0) keeps 50×20.
        node.extents = QRect(x, y, w, h);
    }
    // A window is its own bound; an empty intersection stays empty below.
    node.visible = node.depth == 1 ? node.extents : node.extents.intersected(node.parentVisible);
    return true;
}

QList<Atspi::Node> Atspi::nodes(const Predicate& descend)
{
    QList<Node> all;
    m_unanswered = false;
    if (m_app.isEmpty())
        return all;
    // Depth first, so that the list is in tree order.
    QList<Node> stack;
    const QList<QString> windows = children(kRoot);
    // Pushed in reverse because the last entry is taken first: for A, B, C the stack holds C, B, A
    // and A is read first.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        stack.append(Node{*it, kRoot, *it, {}, {}, {}, {}, {}, {}, 1});
    // An application that does not answer ends the walk: one long wait, not one per node.
    while (!stack.isEmpty() && !m_unanswered) {
        Node node = stack.takeLast();
        if (!read(node))
            continue;
        all.append(node);
        // The node itself is already listed; only its children are skipped when it has no area or
        // `descend` declines it.
        if (node.extents.isEmpty() || (descend && !descend(node)))
            continue;
        const QList<QString> kids = children(node.path);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            stack.append(Node{*it, node.path, node.top, {}, {}, {}, {}, {}, node.visible, node.depth + 1});
    }
    return all;
}

std::optional<Atspi::Node> Atspi::waitFor(const Predicate& match, int timeoutMs, const Predicate& descend)
{
    QElapsedTimer timer;
    timer.start();
    // Each round walks the tree afresh, and the first takes place even with a timeout of 0.
    do {
        for (const Node& node : nodes(descend)) {
            if (match(node))
                return node;
        }
        // Tested after the search, so a match read before the application stalled is still
        // returned.
        if (m_unanswered)
            return std::nullopt;
        QCoreApplication::processEvents();
        QThread::msleep(50);
    } while (timer.elapsed() < timeoutMs);
    return std::nullopt;
}

// Works on a list already read, without calls to the application, and keeps its order. Only direct
// children are returned.
QList<Atspi::Node> Atspi::childrenOf(const QList<Node>& all, const QString& path)
{
    QList<Node> kids;
    for (const Node& node : all) {
        if (node.parent == path)
            kids.append(node);
    }
    return kids;
}

} // namespace kestrum::bench
