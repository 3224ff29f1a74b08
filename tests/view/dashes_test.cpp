#include "view/dashes.h"

#include <gtest/gtest.h>

#include <QLineF>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<QPolygonF> dashes(const QPolygonF& poly, const std::vector<double>& pattern,
                              const QRectF& bounds = QRectF(-1e6, -1e6, 2e6, 2e6))
{
    std::vector<QPolygonF> out;
    dashesOf(poly, pattern, bounds, [&](const QPolygonF& d) { out.push_back(d); });
    return out;
}

void expectSame(const std::vector<QPolygonF>& got, const std::vector<QPolygonF>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        ASSERT_EQ(got[k].size(), want[k].size()) << "dash " << k;
        for (qsizetype i = 0; i < got[k].size(); ++i) {
            EXPECT_NEAR(got[k][i].x(), want[k][i].x(), 1e-9) << "dash " << k << " point " << i;
            EXPECT_NEAR(got[k][i].y(), want[k][i].y(), 1e-9) << "dash " << k << " point " << i;
        }
    }
}

struct DashCase {
    const char* name;
    QPolygonF poly;
    std::vector<double> pattern;
    std::vector<QPolygonF> want;
};

class Dashes : public ::testing::TestWithParam<DashCase> {};

// Worked by hand: the pattern starts on at the first point and runs on through the
// corners; a dash across a corner covers both sides of it.
TEST_P(Dashes, FollowThePatternAlongThePolyline)
{
    expectSame(dashes(GetParam().poly, GetParam().pattern), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, Dashes,
    ::testing::Values(
        DashCase{"straight",
                 {QPointF(0, 0), QPointF(30, 0)},
                 {4, 2},
                 {{QPointF(0, 0), QPointF(4, 0)},
                  {QPointF(6, 0), QPointF(10, 0)},
                  {QPointF(12, 0), QPointF(16, 0)},
                  {QPointF(18, 0), QPointF(22, 0)},
                  {QPointF(24, 0), QPointF(28, 0)}}},
        DashCase{"the gap runs round the corner",
                 {QPointF(0, 0), QPointF(5, 0), QPointF(5, 10)},
                 {4, 2},
                 {{QPointF(0, 0), QPointF(4, 0)}, {QPointF(5, 1), QPointF(5, 5)}, {QPointF(5, 7), QPointF(5, 10)}}},
        DashCase{"a dash runs round the corner",
                 {QPointF(0, 0), QPointF(3, 0), QPointF(3, 10)},
                 {4, 2},
                 {{QPointF(0, 0), QPointF(3, 0), QPointF(3, 1)},
                  {QPointF(3, 3), QPointF(3, 7)},
                  {QPointF(3, 9), QPointF(3, 10)}}},
        DashCase{"a point repeated adds nothing",
                 {QPointF(0, 0), QPointF(2, 0), QPointF(2, 0), QPointF(7, 0)},
                 {4, 2},
                 {{QPointF(0, 0), QPointF(2, 0), QPointF(4, 0)}, {QPointF(6, 0), QPointF(7, 0)}}},
        DashCase{"a pattern of four lengths",
                 {QPointF(0, 0), QPointF(0, 20)},
                 {3, 1, 1, 1},
                 {{QPointF(0, 0), QPointF(0, 3)},
                  {QPointF(0, 4), QPointF(0, 5)},
                  {QPointF(0, 6), QPointF(0, 9)},
                  {QPointF(0, 10), QPointF(0, 11)},
                  {QPointF(0, 12), QPointF(0, 15)},
                  {QPointF(0, 16), QPointF(0, 17)},
                  {QPointF(0, 18), QPointF(0, 20)}}},
        DashCase{"no length, no dashes", {QPointF(1, 1), QPointF(1, 1)}, {4, 2}, {}},
        DashCase{"a pattern of no length", {QPointF(0, 0), QPointF(30, 0)}, {0, 0}, {}},
        DashCase{"a negative length", {QPointF(0, 0), QPointF(30, 0)}, {4, -2}, {}},
        DashCase{"a length that is not a number",
                 {QPointF(0, 0), QPointF(30, 0)},
                 {4, std::numeric_limits<double>::quiet_NaN()},
                 {}},
        DashCase{
            "an infinite length", {QPointF(0, 0), QPointF(30, 0)}, {std::numeric_limits<double>::infinity(), 2}, {}},
        DashCase{"no pattern", {QPointF(0, 0), QPointF(30, 0)}, {}, {}}),
    [](const ::testing::TestParamInfo<DashCase>& param) {
        std::string n = param.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

// Bounds only cut: inside them the dashes are where the whole polyline puts them,
// whether it starts far outside or turns outside them.
TEST(DashesInBounds, AreTheWholeWalksDashesCut)
{
    const QRectF bounds(0, -1, 40, 12);
    const std::vector<double> pattern{7.6, 3.8};
    for (const QPolygonF& poly : {QPolygonF{QPointF(-1000.37, 0), QPointF(30.5, 0)},
                                  QPolygonF{QPointF(-55.1, 5), QPointF(-20, 5), QPointF(-20, 0.5), QPointF(45, 0.5)},
                                  QPolygonF{QPointF(10, 0), QPointF(80, 0), QPointF(80, 10), QPointF(-3, 10)}}) {
        std::vector<QPolygonF> want;
        for (const QPolygonF& d : dashes(poly, pattern)) {
            // The part of each whole dash inside the bounds, found point by point.
            QPolygonF part;
            for (qsizetype i = 1; i < d.size(); ++i)
                if (const auto cut = clipSegment(d[i - 1], d[i], bounds)) {
                    const QPointF a = cut->p1(), b = cut->p2();
                    if (part.isEmpty() || QLineF(part.back(), a).length() > 1e-9) {
                        if (part.size() >= 2)
                            want.push_back(part);
                        part = {a};
                    }
                    if (QLineF(a, b).length() > 0)
                        part << b;
                }
            if (part.size() >= 2)
                want.push_back(part);
        }
        ASSERT_FALSE(want.empty());
        expectSame(dashes(poly, pattern, bounds), want);
    }
}

// A circle a hundred million pixels across through a small view: only the dashes in
// view are walked, and they keep the pattern's lengths.
TEST(DashesInBounds, AHugeCircleGivesOnlyWhatIsInView)
{
    QPolygonF circle;
    const double r = 1e8;
    for (int k = 0; k <= 100; ++k) {
        const double a = 2 * M_PI * k / 100;
        circle << QPointF(50 + r * std::cos(a) - r, 50 + r * std::sin(a));
    }
    const QRectF bounds(0, 0, 100, 100);
    int count = 0;
    dashesOf(circle, {7.6, 3.8}, bounds, [&](const QPolygonF& d) {
        ++count;
        for (const QPointF& p : d)
            EXPECT_TRUE(bounds.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(p)) << p.x() << "," << p.y();
    });
    // 100 px of the circle in view: about 9 periods of 11.4 px.
    EXPECT_GE(count, 8);
    EXPECT_LE(count, 10);
}

// Far along a polyline the doubles are too coarse for a dash's length: the walk in
// view is measured from where the view begins, and ends with the dashes there.
TEST(DashesInBounds, FarAlongAPolylineTheDashesInViewKeepTheirLengths)
{
    const QRectF bounds(0, 0, 100, 10);
    for (const double far : {-1e9, -1e18, -1e300}) {
        const auto got = dashes({QPointF(far, 5), QPointF(50, 5)}, {4, 2}, bounds);
        ASSERT_GE(got.size(), 7u) << far;
        ASSERT_LE(got.size(), 10u) << far;
        for (const QPolygonF& d : got) {
            EXPECT_LE(QLineF(d.front(), d.back()).length(), 4 + 1e-9) << far;
            EXPECT_GE(d.front().x(), 0) << far;
            EXPECT_LE(d.back().x(), 50 + 1e-9) << far;
        }
    }
    // A pattern far finer than the part is a line.
    const auto fine = dashes({QPointF(0, 5), QPointF(100, 5)}, {1e-9, 1e-9}, bounds);
    ASSERT_EQ(fine.size(), 1u);
    EXPECT_EQ(fine.front(), (QPolygonF{QPointF(0, 5), QPointF(100, 5)}));
}

TEST(DashesInBounds, PointsThatAreNotNumbersLeaveTheirSegmentsOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto got = dashes({QPointF(0, 0), QPointF(10, 0), QPointF(nan, nan), QPointF(20, 0), QPointF(30, 0)}, {4, 2});
    ASSERT_FALSE(got.empty());
    for (const QPolygonF& d : got)
        for (const QPointF& p : d)
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
    EXPECT_EQ(got.front(), (QPolygonF{QPointF(0, 0), QPointF(4, 0)}));
}

}  // namespace

namespace {

// An end at ∞ or NaN (a circle of radius 1e308 mapped to the picture) gives no line,
// never one with a coordinate that is not a number; a finite segment is still cut.
TEST(ClipSegment, EndsThatAreNoNumbersGiveNoLine)
{
    const QRectF bounds(0, 0, 100, 100);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        QPointF a, b;
    } none[] = {{{inf, 50}, {50, 50}},
                {{nan, 50}, {50, 50}},
                {{50, 50}, {50, nan}},
                {{-inf, 50}, {inf, 50}},
                {{50, -inf}, {50, inf}}};
    for (const auto& c : none) {
        const auto cut = clipSegment(c.a, c.b, bounds);
        EXPECT_TRUE(!cut || (std::isfinite(cut->x1()) && std::isfinite(cut->y1()) && std::isfinite(cut->x2()) &&
                             std::isfinite(cut->y2())))
            << c.a.x() << "," << c.a.y() << " – " << c.b.x() << "," << c.b.y();
    }
    const auto through = clipSegment({-1e300, 50}, {1e300, 50}, bounds);
    ASSERT_TRUE(through);
    EXPECT_EQ(*through, QLineF(0, 50, 100, 50));
}

}  // namespace
