#include <Omber/Math/PCSynthesizer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace Omber::Math {
namespace {

using Rows = std::vector<std::vector<double>>;

void Analyze(PCAnalyzer& analyzer, Rows const& rows) {
  for (auto const& row : rows) analyzer.AddValues(row.data());
  analyzer.ComputeAnalysis();
}

// Four snapshots of three variables whose scatter matrix is diag(4, 8, 32):
// the map's x is variable 2 and its y variable 1 (each up to its sign). In the
// map they form a diamond, (+-4, 0) and (0, +-2), so that no snapshot lies on
// a corner of the map; variable 0 is +1 on the x extremes and -1 on the y
// extremes.
Rows const kDiamond = {{1, 0, 4}, {1, 0, -4}, {-1, 2, 0}, {-1, -2, 0}};

class PCSynthesizerDiamond : public ::testing::Test {
 protected:
  void SetUp() override {
    Analyze(analyzer_, kDiamond);
    synthesizer_.Initialize();
    // Signs of the axes, so that expectations hold whichever the solver picks.
    sx_ = analyzer_.GetEigenVectors()(2, 2) > 0 ? 1.0 : -1.0;
    sy_ = analyzer_.GetEigenVectors()(1, 1) > 0 ? 1.0 : -1.0;
  }

  PCAnalyzer analyzer_{3};
  PCSynthesizer synthesizer_{analyzer_};
  double sx_ = 1.0;
  double sy_ = 1.0;
};

TEST_F(PCSynthesizerDiamond, MapRangesAndCorners) {
  EXPECT_EQ(synthesizer_.GetXMin(), -4.0);
  EXPECT_EQ(synthesizer_.GetXMax(), 4.0);
  EXPECT_EQ(synthesizer_.GetYMin(), -2.0);
  EXPECT_EQ(synthesizer_.GetYMax(), 2.0);
  Eigen::MatrixXd const& points = synthesizer_.GetPoints();
  ASSERT_EQ(points.rows(), 8);
  ASSERT_EQ(points.cols(), 3);
  double const corners[4][2] = {{-4, -2}, {4, -2}, {-4, 2}, {4, 2}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(points(4 + k, 2), corners[k][0]) << k;
    EXPECT_EQ(points(4 + k, 1), corners[k][1]) << k;
    // Each corner is 2 away from the snapshot that gives its x and 4 from the
    // one that gives its y: the nearer weighs 16/20, the other 4/20.
    double const s0 = analyzer_.GetEigenVectors()(0, 0) > 0 ? 1.0 : -1.0;
    EXPECT_NEAR(points(4 + k, 0), s0 * (0.8 - 0.2), 1e-15) << k;
  }
  // Every snapshot lies on the border of the map: the diamond is cut along
  // its short diagonal, and each corner closes one triangle.
  EXPECT_EQ(synthesizer_.GetTriangles().size(), 3u * 6u);
}

TEST_F(PCSynthesizerDiamond, CornersOfTheMapGiveTheCornerPoints) {
  struct Case {
    double x, y;
    int index;
  };
  for (Case c : {Case{0, 0, 4}, Case{1, 0, 5}, Case{0, 1, 6}, Case{1, 1, 7}}) {
    std::vector<double> out(3, 0.0);
    EXPECT_EQ(synthesizer_.Synthesize2D(c.x, c.y, out.data()), c.index) << c.x << "," << c.y;
    // Back in the variables' space.
    EXPECT_NEAR(out[0], 0.6, 1e-15);
    EXPECT_NEAR(out[1], sy_ * (c.y == 0 ? -2.0 : 2.0), 1e-15);
    EXPECT_NEAR(out[2], sx_ * (c.x == 0 ? -4.0 : 4.0), 1e-15);
  }
}

TEST_F(PCSynthesizerDiamond, SnapshotsReproduceThemselves) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    std::vector<double> row = kDiamond[i];
    double x = -1, y = -1;
    synthesizer_.Project2D(row.data(), x, y);
    std::vector<double> out(3, 0.0);
    EXPECT_EQ(synthesizer_.Synthesize2D(x, y, out.data()), i);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], kDiamond[i][c], 1e-14);
  }
}

TEST_F(PCSynthesizerDiamond, InterpolatesInsideTriangles) {
  // The centre lies on the diamond's short diagonal, between the two
  // snapshots of the y extremes, each with weight 1/2.
  std::vector<double> out(3, 0.0);
  int const index = synthesizer_.Synthesize2D(0.5, 0.5, out.data());
  EXPECT_TRUE(index == 2 || index == 3) << index;
  EXPECT_NEAR(out[0], -1.0, 1e-15);
  EXPECT_NEAR(out[1], 0.0, 1e-15);
  EXPECT_NEAR(out[2], 0.0, 1e-15);

  // A quarter of the way from the snapshot at the x minimum to the centre:
  // weight 3/4 for that snapshot, 1/8 for each of the y extremes.
  int const near = synthesizer_.Synthesize2D(0.125, 0.5, out.data());
  EXPECT_EQ(near, sx_ > 0 ? 1 : 0);
  EXPECT_NEAR(out[2], -3.0 * sx_, 1e-14);
  EXPECT_NEAR(out[1], 0.0, 1e-14);
  EXPECT_NEAR(out[0], 0.5, 1e-14);
}

TEST_F(PCSynthesizerDiamond, PointsOutsideTheMap) {
  for (auto [x, y] : {std::pair{1.5, 0.5}, std::pair{0.5, -0.25}, std::pair{-1e-3, 0.0}}) {
    // out[0] comes in as 0 in component space and stays there; the map
    // coordinates still reach the last two components.
    std::vector<double> out(3, 0.0);
    EXPECT_EQ(synthesizer_.Synthesize2D(x, y, out.data()), -1) << x << "," << y;
    analyzer_.ProjectValues(out.data());
    EXPECT_NEAR(out[0], 0.0, 1e-14);
    EXPECT_NEAR(out[1], y * 4 - 2, 1e-14);
    EXPECT_NEAR(out[2], x * 8 - 4, 1e-14);
  }
}

TEST(PCSynthesizer, SnapshotsOnTheCornersTakeTheirPlace) {
  // A rectangle of snapshots around its centre, with scatter matrix
  // diag(4, 16, 64): every corner of the map is a snapshot. The corner point
  // repeats its position (its other component may mix two other snapshots,
  // the last ones at each extreme); the triangulation keeps the snapshot.
  Rows const rows = {{1, 2, 4}, {-1, -2, 4}, {-1, 2, -4}, {1, -2, -4}, {0, 0, 0}};
  PCAnalyzer analyzer(3);
  Analyze(analyzer, rows);
  PCSynthesizer synthesizer(analyzer);
  synthesizer.Initialize();
  Eigen::MatrixXd const& points = synthesizer.GetPoints();
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    std::vector<double> out(3, 0.0);
    int const index = synthesizer.Synthesize2D(k & 1, k >> 1, out.data());
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 4);
    EXPECT_EQ(points(5 + k, 2), points(index, 2));
    EXPECT_EQ(points(5 + k, 1), points(index, 1));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], rows[index][c], 1e-14);
  }
  std::vector<double> out(3, 0.0);
  EXPECT_EQ(synthesizer.Synthesize2D(0.5, 0.5, out.data()), 4);
}

TEST(PCSynthesizer, ProjectionMatchesNormalizedData) {
  std::mt19937 engine(7);
  PCAnalyzer analyzer(4);
  Rows rows;
  for (int r = 0; r < 25; ++r) {
    rows.push_back({});
    for (int c = 0; c < 4; ++c) rows.back().push_back(static_cast<double>(engine() % 1000) / 7.0);
  }
  Analyze(analyzer, rows);
  PCSynthesizer synthesizer(analyzer);
  synthesizer.Initialize();
  Eigen::MatrixXd const normalized = analyzer.GetNormalizedProjectedData();
  for (int r = 0; r < 25; ++r) {
    std::vector<double> row = rows[r];
    double x = 0, y = 0;
    synthesizer.Project2D(row.data(), x, y);
    EXPECT_EQ(x, normalized(r, 3)) << r;
    EXPECT_EQ(y, normalized(r, 2)) << r;
  }
}

TEST(PCSynthesizer, WholeMapIsCoveredAndSnapshotsComeBack) {
  // Irregular data: the map coordinates of snapshots and corners do not come
  // back exactly from [0, 1], and grid points fall on shared edges.
  std::mt19937 engine(2024);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int const n = 2 + round;
    PCAnalyzer analyzer(n);
    Rows rows;
    for (int r = 0; r < 40; ++r) {
      rows.push_back({});
      for (int c = 0; c < n; ++c) rows.back().push_back(static_cast<double>(engine() % 10000) / 3.0 - 1000.0);
    }
    Analyze(analyzer, rows);
    PCSynthesizer synthesizer(analyzer);
    synthesizer.Initialize();

    for (int i = 0; i < 40; ++i) {
      std::vector<double> row = rows[i];
      double x = 0, y = 0;
      synthesizer.Project2D(row.data(), x, y);
      std::vector<double> out(n, 0.0);
      int const index = synthesizer.Synthesize2D(x, y, out.data());
      ASSERT_GE(index, 0) << "snapshot " << i;
      for (int c = 0; c < n; ++c) EXPECT_NEAR(out[c], rows[i][c], 1e-9) << "snapshot " << i;
    }
    for (int k = 0; k < 4; ++k) {
      std::vector<double> out(n, 0.0);
      int const index = synthesizer.Synthesize2D(k & 1, k >> 1, out.data());
      EXPECT_GE(index, 0) << "corner " << k;
    }
    for (int gx = 0; gx <= 40; ++gx)
      for (int gy = 0; gy <= 40; ++gy) {
        std::vector<double> out(n, 0.0);
        EXPECT_GE(synthesizer.Synthesize2D(gx / 40.0, gy / 40.0, out.data()), 0) << gx << "," << gy;
      }
  }
}

TEST(PCSynthesizer, ZeroRangeAxis) {
  // Two variables on a line: the second component is the same for every
  // snapshot, so the map is flat and holds no triangle.
  PCAnalyzer analyzer(2);
  Analyze(analyzer, {{1, 5}, {2, 5}, {4, 5}});
  PCSynthesizer synthesizer(analyzer);
  synthesizer.Initialize();
  EXPECT_EQ(synthesizer.GetYMin(), synthesizer.GetYMax());
  EXPECT_TRUE(synthesizer.GetTriangles().empty());

  std::vector<double> row = {2, 5};
  double x = -1, y = -1;
  synthesizer.Project2D(row.data(), x, y);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);

  std::vector<double> out(2, 0.0);
  EXPECT_EQ(synthesizer.Synthesize2D(0.3, 0.7, out.data()), -1);
  analyzer.ProjectValues(out.data());
  EXPECT_NEAR(out[0], synthesizer.GetYMin(), 1e-12);
  EXPECT_NEAR(out[1], 0.3 * (synthesizer.GetXMax() - synthesizer.GetXMin()) + synthesizer.GetXMin(), 1e-12);
}

TEST(PCSynthesizer, RefusesMapsItCannotBuild) {
  // One variable: no map.
  PCAnalyzer single(1);
  Analyze(single, {{1}, {2}, {3}});
  PCSynthesizer one(single);
  one.Initialize();
  EXPECT_EQ(one.GetPoints().size(), 0);
  std::vector<double> out = {42};
  EXPECT_EQ(one.Synthesize2D(0.5, 0.5, out.data()), -1);
  EXPECT_EQ(out[0], 42);
  double row = 2, x = 9, y = 9;
  one.Project2D(&row, x, y);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 9);

  // No analysis yet: nothing to map or to turn back.
  PCAnalyzer pending(2);
  pending.AddValues(std::vector<double>{1, 2}.data());
  PCSynthesizer early(pending);
  early.Initialize();
  EXPECT_EQ(early.GetPoints().size(), 0);
  std::vector<double> two = {7, 8};
  EXPECT_EQ(early.Synthesize2D(0.5, 0.5, two.data()), -1);
  EXPECT_EQ(two, (std::vector<double>{7, 8}));
  EXPECT_EQ(early.Synthesize2D(0.5, 0.5, nullptr), -1);
}

TEST(PCSynthesizer, EmptyDataKeepsThePreviousMap) {
  PCAnalyzer analyzer(3);
  Analyze(analyzer, kDiamond);
  PCSynthesizer synthesizer(analyzer);
  synthesizer.Initialize();
  auto const triangles = synthesizer.GetTriangles();
  analyzer.ResetData();
  analyzer.ComputeAnalysis();
  synthesizer.Initialize();
  EXPECT_EQ(synthesizer.GetTriangles(), triangles);
  EXPECT_EQ(synthesizer.GetXMax(), 4.0);
  // The analysis is gone, so nothing is synthesised from the old map.
  std::vector<double> out(3, 0.0);
  EXPECT_EQ(synthesizer.Synthesize2D(0.5, 0.5, out.data()), -1);
}

TEST(PCSynthesizer, MapOfAnotherVariableCountIsNotSearched) {
  PCAnalyzer analyzer(3);
  Analyze(analyzer, kDiamond);
  PCSynthesizer synthesizer(analyzer);
  synthesizer.Initialize();
  // Five variables now, and no new map: the old triangles index points of
  // three columns, which must not be read as five.
  analyzer.SetVariablesCount(5);
  Analyze(analyzer, {{1, 2, 3, 4, 5}, {0, 1, 0, 1, 0}, {2, 2, 1, 0, 3}});
  std::vector<double> out(5, 0.0);
  EXPECT_EQ(synthesizer.Synthesize2D(0.5, 0.5, out.data()), -1);
  synthesizer.Initialize();
  EXPECT_EQ(synthesizer.GetPoints().cols(), 5);
  EXPECT_GE(synthesizer.Synthesize2D(0.5, 0.5, out.data()), 0);
}

}  // namespace
}  // namespace Omber::Math
