#pragma once

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

namespace kestrum::bench {

// The application's accessibility tree as an assistive tool reads it over
// the AT-SPI bus: what a control is called and where it is on the screen,
// so the harness can click it as a user would. Every call is answered by
// the application's main thread, so nothing here runs inside a timed part
// of a step unless the step says so.
class Atspi {
public:
    struct Node {
        QString path;
        QString parent; // path of the parent node
        QString top; // path of its window
        QString role; // "push button", "menu item", "filler", ...
        QString name;
        QString description;
        QRect extents; // screen coordinates
        QRect visible; // the part inside every ancestor's extents
        QRect parentVisible;
        int depth = 0;
        bool isNull() const { return path.isEmpty(); }
        QPoint center() const { return visible.center(); }
        bool clickable() const { return visible.width() >= 4 && visible.height() >= 4; }
    };
    using Predicate = std::function<bool(const Node&)>;

    // `sessionBus` is the session bus the application uses; the
    // accessibility bus is asked from it.
    explicit Atspi(const QString& sessionBus);
    ~Atspi();
    Atspi(const Atspi&) = delete;
    Atspi& operator=(const Atspi&) = delete;

    // Finds the process's connection on the accessibility bus (it appears a
    // moment after its first window). False when it does not within the time.
    bool attach(qint64 pid, int timeoutMs, QString* error);
    bool attached() const { return !m_app.isEmpty(); }

    // Every node of the application's windows in tree order; a node without
    // size (hidden) is listed but not descended into, and neither is a node
    // for which `descend` says no.
    QList<Node> nodes(const Predicate& descend = {});
    // The first node that `match` accepts, asked again until it appears or
    // `timeoutMs` passed, or at once when the application did not answer.
    std::optional<Node> waitFor(const Predicate& match, int timeoutMs, const Predicate& descend = {});
    // Whether the last walk ended because a call went unanswered (20 s).
    bool unanswered() const { return m_unanswered; }
    static QList<Node> childrenOf(const QList<Node>& all, const QString& path);

private:
    QList<QString> children(const QString& path);
    bool read(Node& node);

    QString m_sessionBus;
    QString m_name;
    QDBusConnection m_bus;
    QString m_app; // the application's unique name on the accessibility bus
    bool m_unanswered = false;
};

// A node by role and name (exact), or by a description that contains `text`.
Atspi::Predicate byName(const QString& role, const QString& name);
Atspi::Predicate byDescription(const QString& role, const QString& text);

} // namespace kestrum::bench
