#include <Omber/Math/Delaunay.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Omber::Math::Delaunay {
namespace {

using Coords = std::vector<double>;

double const kNaN = std::numeric_limits<double>::quiet_NaN();
double const kInf = std::numeric_limits<double>::infinity();

// The indices that a triangulation must use: the first index of every distinct
// finite position.
std::set<std::size_t> ExpectedVertices(Coords const& coords) {
  std::set<std::size_t> kept;
  std::set<std::pair<double, double>> seen;
  for (std::size_t i = 0; i < coords.size() / 2; ++i) {
    double const x = coords[2 * i], y = coords[2 * i + 1];
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (seen.insert({x == 0.0 ? 0.0 : x, y == 0.0 ? 0.0 : y}).second) kept.insert(i);
  }
  return kept;
}

// Checks that `triangles` is a Delaunay triangulation of the points: every
// kept point is a vertex, every triangle is strictly counter-clockwise, every
// edge borders at most one triangle on each side, the border edges have every
// point on their inner side, the count matches Euler's formula for a
// triangulated convex polygon, and no point lies strictly inside a
// circumcircle. The predicates under test are exact; their own tests below
// pin them on cases that plain evaluation gets wrong.
void ExpectDelaunay(Coords const& coords, std::vector<std::size_t> const& triangles) {
  ASSERT_EQ(triangles.size() % 3, 0u);
  auto const kept = ExpectedVertices(coords);
  auto px = [&](std::size_t i) { return coords[2 * i]; };
  auto py = [&](std::size_t i) { return coords[2 * i + 1]; };

  std::set<std::size_t> used(triangles.begin(), triangles.end());
  EXPECT_EQ(used, kept);

  std::set<std::pair<std::size_t, std::size_t>> edges;
  for (std::size_t t = 0; t < triangles.size(); t += 3) {
    std::size_t const a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    EXPECT_EQ(Orientation(px(a), py(a), px(b), py(b), px(c), py(c)), 1) << "triangle " << t / 3;
    for (auto edge : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
      EXPECT_TRUE(edges.insert(edge).second) << "edge " << edge.first << "-" << edge.second << " twice";
    for (std::size_t p : kept) {
      EXPECT_LE(InCircle(px(a), py(a), px(b), py(b), px(c), py(c), px(p), py(p)), 0)
          << "point " << p << " inside the circumcircle of triangle " << t / 3;
    }
  }
  std::size_t border = 0;
  for (auto const& [u, v] : edges) {
    if (edges.count({v, u})) continue;
    ++border;
    for (std::size_t p : kept)
      EXPECT_GE(Orientation(px(u), py(u), px(v), py(v), px(p), py(p)), 0)
          << "point " << p << " outside border edge " << u << "-" << v;
  }
  if (!triangles.empty()) {
    EXPECT_EQ(triangles.size() / 3, 2 * kept.size() - 2 - border);
  }
}

TEST(DelaunayPredicates, OrientationIsExactWherePlainEvaluationCancels) {
  // Evaluated in doubles, all three orientations below come out as 0: the
  // offsets of one unit in the last place vanish in the differences.
  double const ulp = std::ldexp(1.0, -53);
  EXPECT_EQ(Orientation(0.5, 0.5 + ulp, 12, 12, 24, 24), 1);
  EXPECT_EQ(Orientation(0.5 + ulp, 0.5, 12, 12, 24, 24), -1);
  EXPECT_EQ(Orientation(0.5, 0.5, 12, 12, 24, 24), 0);
  EXPECT_EQ(Orientation(0, 0, 1, 0, 0, 1), 1);
  EXPECT_EQ(Orientation(0, 0, 0, 1, 1, 0), -1);
}

TEST(DelaunayPredicates, OrientationAtExtremeMagnitudes) {
  // Products here underflow or overflow in doubles.
  EXPECT_EQ(Orientation(0, 0, 1e-300, 0, 0, 1e-300), 1);
  EXPECT_EQ(Orientation(0, 0, 1e300, 0, 0, 1e300), 1);
  EXPECT_EQ(Orientation(-1e300, -1e300, 0, 0, 1e300, 1e300), 0);
  EXPECT_EQ(Orientation(0, 0, 1e300, 1e-300, 1e300, 0), -1);
  EXPECT_EQ(Orientation(0, kNaN, 1, 0, 0, 1), 0);
  EXPECT_EQ(Orientation(0, 0, kInf, 0, 0, 1), 0);
}

TEST(DelaunayPredicates, InCircleOnAndNearTheCircle) {
  double const ulp = std::ldexp(1.0, -53);
  // The circle through (0, 0), (1, 0) and (0, 1) passes through (1, 1).
  EXPECT_EQ(InCircle(0, 0, 1, 0, 0, 1, 1, 1), 0);
  EXPECT_EQ(InCircle(0, 0, 1, 0, 0, 1, 1, 1 - ulp), 1);
  EXPECT_EQ(InCircle(0, 0, 1, 0, 0, 1, 1 + 2 * ulp, 1), -1);
  EXPECT_EQ(InCircle(0, 0, 1, 0, 0, 1, 0.5, 0.5), 1);
  // A clockwise triangle flips the sign.
  EXPECT_EQ(InCircle(0, 0, 0, 1, 1, 0, 0.5, 0.5), -1);
  // Far from the origin, where the lifted coordinates lose the offsets.
  double const big = std::ldexp(1.0, 40);
  EXPECT_EQ(InCircle(big, big, big + 1, big, big, big + 1, big + 1, big + 1), 0);
  EXPECT_EQ(InCircle(big, big, big + 1, big, big, big + 1, big + 0.5, big + 1.5), -1);
  EXPECT_EQ(InCircle(0, 0, 1e-300, 0, 0, 1e-300, 1e-300, 1e-300), 0);
  EXPECT_EQ(InCircle(0, 0, 1e300, 0, 0, 1e300, 5e299, 5e299), 1);
}

TEST(DelaunayTriangulate, NoTriangleWithoutThreeNonCollinearPoints) {
  struct Case {
    std::string name;
    Coords coords;
  };
  std::vector<Case> const cases = {
      {"empty", {}},
      {"one point", {1, 2}},
      {"two points", {0, 0, 1, 1}},
      {"lone trailing coordinate", {0, 0, 1, 0, 7}},
      {"three collinear", {0, 0, 1, 1, 2, 2}},
      {"collinear, unsorted", {3, 3, 0, 0, 2, 2, 1, 1, -5, -5}},
      {"vertical line", {0, 3, 0, 1, 0, 2, 0, 0}},
      {"one position repeated", {1, 1, 1, 1, 1, 1, 1, 1}},
      {"duplicates of two positions", {0, 0, 1, 0, 0, 0, 1, 0}},
      {"non-finite points left out", {0, 0, 1, 0, kNaN, 1, 0, kInf}},
  };
  for (auto const& c : cases) EXPECT_TRUE(Triangulate(c.coords).empty()) << c.name;
}

TEST(DelaunayTriangulate, DegenerateConfigurations) {
  struct Case {
    std::string name;
    Coords coords;
    std::size_t triangles;
  };
  std::vector<Case> const cases = {
      {"one triangle", {0, 0, 1, 0, 0, 1}, 1},
      {"clockwise input", {0, 0, 0, 1, 1, 0}, 1},
      {"square (cocircular)", {0, 0, 1, 0, 1, 1, 0, 1}, 2},
      {"collinear run then apex above", {0, 0, 1, 0, 2, 0, 3, 0, 1, 5}, 3},
      {"collinear run then apex below", {0, 0, 1, 0, 2, 0, 3, 0, 1, -5}, 3},
      {"vertical run then apex", {0, 0, 0, 1, 0, 2, -1, 1}, 2},
      {"3x3 grid (collinear and cocircular)", {0, 0, 1, 0, 2, 0, 0, 1, 1, 1, 2, 1, 0, 2, 1, 2, 2, 2}, 8},
      {"rectangle with points on its edges", {0, 0, 4, 0, 4, 2, 0, 2, 2, 0, 4, 1, 2, 2, 0, 1, 1, 0}, 7},
      {"twelve points on one circle and its centre",
       {5, 0, 4, 3, 3, 4, 0, 5, -3, 4, -4, 3, -5, 0, -4, -3, -3, -4, 0, -5, 3, -4, 4, -3, 0, 0},
       12},
      {"duplicates and non-finite points", {0, 0, 2, 0, 0, 2, 0, 0, kNaN, 0, 2, 0, 2, 2, 1, kInf}, 2},
      {"point after a collinear hull edge", {0, 0, 2, 0, 1, 1, 3, 0, 4, 0}, 3},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    auto const triangles = Triangulate(c.coords);
    EXPECT_EQ(triangles.size(), 3 * c.triangles);
    ExpectDelaunay(c.coords, triangles);
  }
}

TEST(DelaunayTriangulate, RepeatedPositionKeepsItsLowestIndex) {
  Coords const coords = {5, 5, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
  auto const triangles = Triangulate(coords);
  std::set<std::size_t> const used(triangles.begin(), triangles.end());
  EXPECT_EQ(used, (std::set<std::size_t>{0, 1, 2, 3}));
  ExpectDelaunay(coords, triangles);
}

TEST(DelaunayTriangulate, NearlyDegenerateInput) {
  double const ulp = std::ldexp(1.0, -53);
  struct Case {
    std::string name;
    Coords coords;
    std::size_t triangles;
  };
  std::vector<Case> const cases = {
      // A triangle that plain evaluation takes for a line.
      {"one unit off a line", {0.5, 0.5 + ulp, 12, 12, 24, 24}, 1},
      // The fourth point lies just inside the circle of the other three, so
      // only one diagonal is Delaunay.
      {"square with one corner pulled in", {0, 0, 1, 0, 0, 1, 1 - ulp, 1 - ulp}, 2},
      {"tiny coordinates", {0, 0, 1e-300, 0, 1e-300, 1e-300, 0, 1e-300, 5e-301, 5e-301}, 4},
      {"huge coordinates", {0, 0, 1e300, 0, 1e300, 1e300, 0, 1e300, 5e299, 5e299}, 4},
      {"far from the origin", {1e15, 1e15, 1e15 + 1, 1e15, 1e15 + 1, 1e15 + 1, 1e15, 1e15 + 1}, 2},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    auto const triangles = Triangulate(c.coords);
    EXPECT_EQ(triangles.size(), 3 * c.triangles);
    ExpectDelaunay(c.coords, triangles);
  }
}

TEST(DelaunayTriangulate, RandomAndGridPointSets) {
  // Raw engine output is fixed by the standard, so the sets are the same
  // everywhere.
  std::mt19937 engine(1234);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Coords coords;
    std::size_t const count = 3 + engine() % 60;
    // Small integer ranges give many collinear, cocircular and repeated
    // points; a fraction shifts some rounds off the integer lattice.
    std::uint32_t const range = round % 2 ? 8 : 1000;
    double const shift = round % 3 == 0 ? 0.1 : 0.0;
    for (std::size_t i = 0; i < count; ++i) {
      coords.push_back(static_cast<double>(engine() % range) * (1 + shift));
      coords.push_back(static_cast<double>(engine() % range) + shift);
    }
    ExpectDelaunay(coords, Triangulate(coords));
  }
}

}  // namespace
}  // namespace Omber::Math::Delaunay
