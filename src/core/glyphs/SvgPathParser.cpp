/*
 * Turns SVG path text into painter paths. The parse loop picks up a command letter, runCommand()
 * consumes the numbers after it in groups of fixed size, and ParseState carries the pen position
 * from one command to the next. A round that leaves the scanner where the previous one did ends
 * the loop, so malformed text still terminates. Arcs are converted to cubic curves, since
 * QPainterPath stores lines and cubics. Finished paths are kept in one process-wide table without
 * a lock, keyed by the whole text.
 */
#include "SvgPathParser.h"

#include <QHash>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace kestrum {

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\t')
        || c == QLatin1Char('\r');
}

QHash<QString, QPainterPath>& cache()
{
    static QHash<QString, QPainterPath> paths;
    return paths;
}

// State of one parse.
struct ParseState {
    QPainterPath path;
    // The pen in absolute coordinates, also during relative commands. It starts at (0, 0), so a
    // leading "m" acts like "M".
    QPointF current;
    // Where Z puts the pen back; set by the first pair of each M.
    QPointF subpathStart;
    // Second control point of the last C or S group, absolute. The other commands clear it, so an
    // S after them has nothing to mirror.
    std::optional<QPointF> previousControl;
    bool stop = false;
};

// Reads `n` numbers of one group; nothing when the group is incomplete (the
// numbers read so far stay consumed).
template <std::size_t N>
std::optional<std::array<double, N>> readGroup(SvgPathParser::Scanner& scanner)
{
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::optional<double> v = scanner.nextNumber();
        if (!v)
            return std::nullopt;
        values[i] = *v;
    }
    return values;
}

// Runs one command letter over as many complete groups as follow. Returns the
// command in force afterwards.
QChar runCommand(QChar command, SvgPathParser::Scanner& scanner, ParseState& s)
{
    const bool relative = command.isLower();
    // A letter outside Latin-1 becomes 0 here and ends up in the default branch.
    const char op = static_cast<char>(command.toUpper().toLatin1());
    // Reads the pen at the time of the call, so every point of a group must be computed before
    // s.current is moved.
    auto point = [&](double x, double y) { return relative ? QPointF(s.current.x() + x, s.current.y() + y) : QPointF(x, y); };

    switch (op) {
    case 'M': {
        const auto first = readGroup<2>(scanner);
        if (!first) {
            // An M without a full pair leaves no point to draw from, so the whole parse ends and
            // keeps what was drawn so far.
            s.stop = true;
            return command;
        }
        s.current = point((*first)[0], (*first)[1]);
        s.subpathStart = s.current;
        s.path.moveTo(s.current);
        // Further pairs are line segments: "m1 1 2 0" moves to (1, 1) and draws to (3, 1).
        while (const auto g = readGroup<2>(scanner)) {
            s.current = point((*g)[0], (*g)[1]);
            s.path.lineTo(s.current);
        }
        s.previousControl.reset();
        return relative ? QLatin1Char('l') : QLatin1Char('L');
    }
    case 'L':
        while (const auto g = readGroup<2>(scanner)) {
            s.current = point((*g)[0], (*g)[1]);
            s.path.lineTo(s.current);
        }
        s.previousControl.reset();
        return command;
    case 'H':
        while (const auto g = readGroup<1>(scanner)) {
            s.current = QPointF(relative ? s.current.x() + (*g)[0] : (*g)[0], s.current.y());
            s.path.lineTo(s.current);
        }
        s.previousControl.reset();
        return command;
    case 'V':
        while (const auto g = readGroup<1>(scanner)) {
            s.current = QPointF(s.current.x(), relative ? s.current.y() + (*g)[0] : (*g)[0]);
            s.path.lineTo(s.current);
        }
        s.previousControl.reset();
        return command;
    case 'C':
        while (const auto g = readGroup<6>(scanner)) {
            const QPointF c1 = point((*g)[0], (*g)[1]);
            const QPointF c2 = point((*g)[2], (*g)[3]);
            const QPointF end = point((*g)[4], (*g)[5]);
            s.path.cubicTo(c1, c2, end);
            s.current = end;
            s.previousControl = c2;
        }
        return command;
    case 'S':
        while (const auto g = readGroup<4>(scanner)) {
            // Mirrors the previous control point about the pen so the curves join smoothly: pen
            // (10, 10) and control (8, 6) give (12, 14).
            const QPointF c1 = s.previousControl ? 2 * s.current - *s.previousControl : s.current;
            const QPointF c2 = point((*g)[0], (*g)[1]);
            const QPointF end = point((*g)[2], (*g)[3]);
            s.path.cubicTo(c1, c2, end);
            s.current = end;
            s.previousControl = c2;
        }
        return command;
    case 'A':
        while (const auto g = readGroup<7>(scanner)) {
            const QPointF end = point((*g)[5], (*g)[6]);
            SvgPathParser::addArc(s.path, s.current, (*g)[0], (*g)[1], (*g)[2], (*g)[3] >= 1, (*g)[4] >= 1, end);
            s.current = end;
        }
        s.previousControl.reset();
        return command;
    case 'Z':
        s.path.closeSubpath();
        // A command that follows Z without a new M continues from the subpath's start.
        s.current = s.subpathStart;
        s.previousControl.reset();
        return command;
    default:
        // A letter the parser does not know draws nothing.
        s.previousControl.reset();
        return command;
    }
}

} // namespace

void SvgPathParser::Scanner::skipSeparators()
{
    while (!atEnd() && isSeparator(current()))
        ++m_position;
}

std::optional<double> SvgPathParser::Scanner::nextNumber()
{
    skipSeparators();
    // Taken after the separators, so a failed read gives back a sign or dot but leaves the
    // separators skipped.
    const qsizetype start = m_position;
    if (!atEnd() && (current() == QLatin1Char('+') || current() == QLatin1Char('-')))
        ++m_position;
    bool digits = false;
    bool dot = false;
    while (!atEnd()) {
        const QChar c = current();
        if (c.isNumber()) {
            digits = true;
        } else if (c == QLatin1Char('.') && !dot) {
            dot = true;
        } else {
            // A second dot or a sign ends the number without being consumed: "1.5.5" reads as 1.5
            // and .5, "1-2" as 1 and -2.
            break;
        }
        ++m_position;
    }
    if (!digits) {
        m_position = start;
        return std::nullopt;
    }
    bool ok = false;
    const double value = QStringView(m_data).mid(start, m_position - start).toDouble(&ok);
    return ok ? value : 0.0;
}

QPainterPath SvgPathParser::parse(const QString& data)
{
    ParseState s;
    Scanner scanner(data);
    std::optional<QChar> command;
    qsizetype lastPosition = 0;
    for (;;) {
        scanner.skipSeparators();
        if (!scanner.atEnd() && scanner.current().isLetter()) {
            command = scanner.current();
            // Stepping past the letter guarantees progress even for commands that read no numbers,
            // such as Z.
            scanner.advance();
        } else if (!command) {
            // Text that does not begin with a letter has no command to apply, so the path stays
            // empty.
            break;
        }
        command = runCommand(*command, scanner, s);
        // With no new letter the last command runs again. If it consumes nothing, the rest of the
        // text is dropped, as happens with numbers after an unknown letter.
        if (s.stop || scanner.position() == lastPosition)
            break;
        lastPosition = scanner.position();
    }
    return s.path;
}

QPainterPath SvgPathParser::cached(const QString& data)
{
    auto& paths = cache();
    const auto it = paths.constFind(data);
    if (it != paths.constEnd())
        return *it;
    const QPainterPath path = parse(data);
    paths.insert(data, path);
    return path;
}

qsizetype SvgPathParser::cacheSize()
{
    return cache().size();
}

// Converts the endpoints to a centre, a start angle and a signed sweep, working in a frame rotated
// with the ellipse, then emits the curves. The path must already stand at `from`, because nothing
// here moves it there.
void SvgPathParser::addArc(QPainterPath& path, QPointF from, double rx, double ry, double rotationDegrees,
    bool largeArc, bool sweep, QPointF to)
{
    if (rx == 0 || ry == 0 || std::isnan(rx) || std::isnan(ry)) {
        path.lineTo(to);
        return;
    }
    constexpr double eps = std::numeric_limits<double>::epsilon();
    constexpr double pi = std::numbers::pi;
    const double phi = rotationDegrees * pi / 180.0;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const double x1 = from.x(), y1 = from.y(), x2 = to.x(), y2 = to.y();
    const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
    const double x1p = cosPhi * dx + sinPhi * dy;
    const double y1p = cosPhi * dy - sinPhi * dx;

    rx = std::abs(rx);
    ry = std::abs(ry);
    const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    // Above 1 the radii are too small to span the endpoints, so both grow by the same factor. From
    // (0, 0) to (10, 0) with radius 3, lambda is 25/9 and the radius becomes 5.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }

    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // After the radii have been enlarged, rounding can push num slightly below zero; the clamp
    // keeps the square root from giving NaN.
    double coef = std::sqrt(std::max(num, 0.0) / std::max(den, eps));
    // Two ellipses pass through both endpoints; the sign picks the centre that matches the two
    // flags.
    if (largeArc == sweep)
        coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (x1 + x2) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (y1 + y2) / 2;

    // Signed angle from u to v, between -pi and pi. The cosine is clamped because rounding past 1
    // would make acos() return NaN.
    auto angle = [eps](double ux, double uy, double vx, double vy) {
        const double dot = ux * vx + uy * vy;
        const double len = std::max(std::hypot(ux, uy) * std::hypot(vx, vy), eps);
        double a = std::acos(std::clamp(dot / len, -1.0, 1.0));
        if (ux * vy < uy * vx)
            a = -a;
        return a;
    };
    const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    const double theta1 = angle(1, 0, ux, uy);
    double delta = angle(ux, uy, vx, vy);
    // The angle above may run the wrong way round; a full turn is added or removed so that its
    // sign matches the sweep flag.
    if (!sweep && delta > 0)
        delta -= 2 * pi;
    else if (sweep && delta < 0)
        delta += 2 * pi;
    // NaN or infinite input ends here with nothing appended, before it could reach the cast to
    // int.
    if (!std::isfinite(delta))
        return;

    // A cubic follows an ellipse closely over a quarter turn at most. A half circle has delta pi,
    // so n is 2 and each step is pi/2.
    const int n = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (pi / 2))));
    const double step = delta / n;
    // Length of the control handles relative to the radius, about 0.5523 for a quarter turn.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    auto map = [&](double X, double Y) {
        return QPointF(cx + cosPhi * X - sinPhi * Y, cy + sinPhi * X + cosPhi * Y);
    };
    double a = theta1;
    for (int i = 0; i < n; ++i) {
        const double b = a + step;
        const QPointF p1 = map(rx * std::cos(a) - k * rx * std::sin(a), ry * std::sin(a) + k * ry * std::cos(a));
        const QPointF p2 = map(rx * std::cos(b) + k * rx * std::sin(b), ry * std::sin(b) - k * ry * std::cos(b));
        const QPointF p3 = map(rx * std::cos(b), ry * std::sin(b));
        path.cubicTo(p1, p2, p3);
        a = b;
    }
}

} // namespace kestrum
