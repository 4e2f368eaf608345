#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <optional>

namespace kestrum {

// Turns SVG path data into a QPainterPath: the commands M L H V C S A Z in
// absolute and relative form, with repeated argument groups. It never fails:
// malformed data give the part drawn before the fault, or an empty path.
class SvgPathParser {
public:
    SvgPathParser() = delete;

    static QPainterPath parse(const QString& data);

    // The parsed path of `data`, parsed on first use and kept for the run.
    // Main thread only.
    static QPainterPath cached(const QString& data);
    static qsizetype cacheSize();

    // Appends an elliptical arc in SVG endpoint form as cubic curves, one per
    // quarter turn at most. A zero radius draws a straight line.
    static void addArc(QPainterPath& path, QPointF from, double rx, double ry, double rotationDegrees,
        bool largeArc, bool sweep, QPointF to);

    // A cursor over the data.
    class Scanner {
    public:
        explicit Scanner(const QString& data)
            : m_data(data)
        {
        }
        // Space, comma, line feed, tab and carriage return.
        void skipSeparators();
        // One number: optional sign, digits with at most one decimal point,
        // no exponent. Nothing (and the cursor unmoved) when there is none.
        std::optional<double> nextNumber();

        qsizetype position() const { return m_position; }
        bool atEnd() const { return m_position >= m_data.size(); }
        QChar current() const { return atEnd() ? QChar() : m_data.at(m_position); }
        void advance() { ++m_position; }

    private:
        const QString& m_data;
        qsizetype m_position = 0;
    };
};

} // namespace kestrum
