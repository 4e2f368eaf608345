#include "core/glyphs/BrandGlyph.h"
#include "core/glyphs/LinkGlyphs.h"
#include "core/glyphs/SvgPathParser.h"

#include <QPainterPath>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// "M10,20 L30,40 C…" with coordinates rounded to 3 decimals: easy to compare.
QString describe(const QPainterPath& path)
{
    QStringList parts;
    auto num = [](double v) {
        const double r = std::round(v * 1000) / 1000;
        return QString::number(r == 0 ? 0.0 : r, 'g', 10);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString xy = num(e.x) + QLatin1Char(',') + num(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            parts << QLatin1Char('M') + xy;
            break;
        case QPainterPath::LineToElement:
            parts << QLatin1Char('L') + xy;
            break;
        case QPainterPath::CurveToElement:
            parts << QLatin1Char('C') + xy;
            break;
        case QPainterPath::CurveToDataElement:
            parts << xy;
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

int curveCount(const QPainterPath& path)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).type == QPainterPath::CurveToElement ? 1 : 0;
    return n;
}

} // namespace

TEST(SvgPathParser, CommandTable)
{
    struct Case {
        const char* data;
        const char* expected;
    };
    const Case cases[] = {
        {"M10 20 30 40", "M10,20 L30,40"},
        {"m10 20 30 40", "M10,20 L40,60"},
        {"M0 0h10v10h-10z", "M0,0 L10,0 L10,10 L0,10 L0,0"},
        {"M0 0h10v10h-10zl5 5", "M0,0 L10,0 L10,10 L0,10 L0,0 M0,0 L5,5"},
        {"M1 1H5V7", "M1,1 L5,1 L5,7"},
        {"M1 1L2 2 3 3 4 4", "M1,1 L2,2 L3,3 L4,4"},
        {"M1 1l2 2 3 3", "M1,1 L3,3 L6,6"},
        {"M0 0C0 10 10 10 10 0S20 -10 20 0", "M0,0 C0,10 10,10 10,0 C10,-10 20,-10 20,0"},
        {"M0 0L10 10S20 20 30 30", "M0,0 L10,10 C10,10 20,20 30,30"},
        {"M0 0c1 1 2 2 3 3s1 1 2 2", "M0,0 C1,1 2,2 3,3 C4,4 4,4 5,5"},
        {"M0 0L1.5.5", "M0,0 L1.5,0.5"},
        {"M0 0L-.5-.5", "M0,0 L-0.5,-0.5"},
        {"M0,0,L10,10", "M0,0 L10,10"},
        {"  \t\nM 1 , 2\r\nL 3 4", "M1,2 L3,4"},
        {"M0 0L1.2.3.4", "M0,0 L1.2,0.3"},
        {"M10-5L0 0", "M10,-5 L0,0"},
        {"M+1 +2", "M1,2"},
        // An unknown command with numbers after it ends the parse.
        {"M0 0L10 10Q5 5 0 0L20 20", "M0,0 L10,10"},
        // An unknown letter directly followed by another one does not.
        {"M0 0QL10 10", "M0,0 L10,10"},
        // No exponent: "e" is read as a command letter and ends everything.
        {"M0 0L1e2 5", "M0,0"},
        // An incomplete group is dropped, the next command still runs.
        {"M0 0L5 5 6L7 7", "M0,0 L5,5 L7,7"},
        {"M0 0C1 2 3 4 5L9 9", "M0,0 L9,9"},
        // A missing coordinate in the move ends everything.
        {"M5L1 1", ""},
        {"", ""},
        {"   ", ""},
        {"10 20 L5 5", ""},
        {"M0 0A0 5 0 0 1 10 0", "M0,0 L10,0"},
        // A numeral that does not convert counts as 0.
        {"M\u0663 4", "M0,4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(SvgPathParser::parse(QString::fromUtf8(c.data))), QString::fromLatin1(c.expected)) << c.data;
}

TEST(SvgPathParser, ArcsBecomeOneCubicPerQuarterTurn)
{
    const QPainterPath half = SvgPathParser::parse(QStringLiteral("M0 0A5 5 0 0 1 10 0"));
    EXPECT_EQ(curveCount(half), 2);
    EXPECT_EQ(half.currentPosition(), QPointF(10, 0));
    // Sweep flag 1 in y-down coordinates runs through negative y.
    const QRectF bounds = half.boundingRect();
    EXPECT_NEAR(bounds.top(), -5, 0.05);
    EXPECT_NEAR(bounds.bottom(), 0, 1e-9);
    EXPECT_NEAR(bounds.left(), 0, 1e-9);
    EXPECT_NEAR(bounds.right(), 10, 1e-9);
    // The midpoint of the half circle lies on it.
    EXPECT_NEAR(half.pointAtPercent(0.5).y(), -5, 0.05);

    // Radii too small are scaled up: the same half circle.
    EXPECT_EQ(describe(SvgPathParser::parse(QStringLiteral("M0 0A1 1 0 0 1 10 0"))), describe(half));

    // The other sweep goes the other way round.
    EXPECT_NEAR(SvgPathParser::parse(QStringLiteral("M0 0A5 5 0 0 0 10 0")).boundingRect().bottom(), 5, 0.05);

    // A large arc of a bigger circle takes three or four quarter turns.
    const QPainterPath large = SvgPathParser::parse(QStringLiteral("M0 0A10 10 0 1 1 10 0"));
    EXPECT_GE(curveCount(large), 3);
    EXPECT_LE(curveCount(large), 4);
    EXPECT_EQ(large.currentPosition(), QPointF(10, 0));

    // Relative arcs move only their end point.
    EXPECT_EQ(describe(SvgPathParser::parse(QStringLiteral("M10 10a5 5 0 0 1 10 0"))),
        describe(SvgPathParser::parse(QStringLiteral("M10 10A5 5 0 0 1 20 10"))));
}

TEST(SvgPathParser, AFullCircleOfTwoHalvesHasTightBounds)
{
    const QPainterPath circle = SvgPathParser::parse(QStringLiteral("M12 1A11 11 0 1 1 12 23A11 11 0 1 1 12 1Z"));
    const QRectF b = circle.boundingRect();
    EXPECT_NEAR(b.left(), 1, 0.05);
    EXPECT_NEAR(b.right(), 23, 0.05);
    EXPECT_NEAR(b.top(), 1, 0.05);
    EXPECT_NEAR(b.bottom(), 23, 0.05);
}

TEST(SvgPathParser, ScannerReadsNumbersWithoutExponents)
{
    const QString data = QStringLiteral(" 1.2.3 -4 e5");
    SvgPathParser::Scanner scanner(data);
    EXPECT_EQ(scanner.nextNumber(), 1.2);
    EXPECT_EQ(scanner.nextNumber(), 0.3);
    EXPECT_EQ(scanner.nextNumber(), -4.0);
    const qsizetype before = scanner.position();
    EXPECT_FALSE(scanner.nextNumber());
    // Nothing read: the separators before the letter are skipped, the letter stays.
    EXPECT_EQ(scanner.current(), QLatin1Char('e'));
    EXPECT_GE(scanner.position(), before);

    const QString sign = QStringLiteral("-x");
    SvgPathParser::Scanner signOnly(sign);
    EXPECT_FALSE(signOnly.nextNumber());
    EXPECT_EQ(signOnly.position(), 0) << "a lone sign is given back";
}

TEST(BrandGlyph, FitsIntoTheRectangleKeepingItsProportions)
{
    const BrandGlyph glyph{QStringLiteral("M0 0H20V10H0Z"), 1.0};
    const QRectF fitted = glyph.path(QRectF(0, 0, 18, 18)).boundingRect();
    EXPECT_NEAR(fitted.width(), 18, 1e-9);
    EXPECT_NEAR(fitted.height(), 9, 1e-9);
    EXPECT_NEAR(fitted.center().x(), 9, 1e-9);
    EXPECT_NEAR(fitted.center().y(), 9, 1e-9);

    const BrandGlyph smaller{QStringLiteral("M0 0H20V10H0Z"), 0.88};
    const QRectF s = smaller.path(QRectF(0, 0, 18, 18)).boundingRect();
    EXPECT_NEAR(s.width(), 20 * 0.792, 1e-9);
    EXPECT_NEAR(s.center().y(), 9, 1e-9);

    // A flat path is returned as it is; an empty one draws nothing.
    const BrandGlyph line{QStringLiteral("M0 5H20"), 1.0};
    EXPECT_EQ(line.path(QRectF(0, 0, 18, 18)).boundingRect(), QRectF(0, 5, 20, 0));
    EXPECT_TRUE((BrandGlyph{QStringLiteral("nonsense"), 1.0}.path(QRectF(0, 0, 18, 18)).isEmpty()));
}

TEST(BrandGlyph, EachPathTextIsParsedOnce)
{
    const QString data = QStringLiteral("M0 0H7V3H0Z");
    const qsizetype before = SvgPathParser::cacheSize();
    const BrandGlyph a{data, 1.0};
    const BrandGlyph b{data, 0.5};
    a.path(QRectF(0, 0, 10, 10));
    b.path(QRectF(0, 0, 30, 30));
    a.path(QRectF(0, 0, 18, 18));
    EXPECT_EQ(SvgPathParser::cacheSize(), before + 1);
}

TEST(LinkGlyphs, AllThreeParseIntoSquareishShapes)
{
    for (const QString* data : {&LinkGlyphs::message(), &LinkGlyphs::cross(), &LinkGlyphs::globe()}) {
        const QPainterPath path = SvgPathParser::parse(*data);
        ASSERT_FALSE(path.isEmpty());
        const QRectF b = path.boundingRect();
        EXPECT_GT(b.width(), 20);
        EXPECT_GT(b.height(), 14);
        EXPECT_LE(b.right(), 24.01);
        EXPECT_LE(b.bottom(), 24.01);
    }
    // The plane is cut out of the disc: with the even-odd rule the centre of
    // the plane is empty, the disc's edge is filled.
    QPainterPath message = SvgPathParser::parse(LinkGlyphs::message());
    message.setFillRule(Qt::OddEvenFill);
    EXPECT_TRUE(message.contains(QPointF(12, 2)));
    EXPECT_FALSE(message.contains(QPointF(14, 9)));
    // The strokes of the X are filled where they cross, empty between them.
    QPainterPath cross = SvgPathParser::parse(LinkGlyphs::cross());
    cross.setFillRule(Qt::WindingFill);
    EXPECT_TRUE(cross.contains(QPointF(12, 12)));
    EXPECT_FALSE(cross.contains(QPointF(12, 4)));
    // The globe is hollow between its lines.
    QPainterPath globe = SvgPathParser::parse(LinkGlyphs::globe());
    globe.setFillRule(Qt::WindingFill);
    EXPECT_TRUE(globe.contains(QPointF(12, 1.7)));
    EXPECT_FALSE(globe.contains(QPointF(5, 9.5)));
}
