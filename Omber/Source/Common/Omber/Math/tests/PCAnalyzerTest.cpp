/*
 * Feeds small data sets to PCAnalyzer and checks the principal components it derives from them.
 * Rows are added first, ComputeAnalysis then produces the eigenvalues and eigenvectors, and the
 * accuracy and projection calls read that last result. Much of the data is chosen so that the
 * scatter matrix can be worked out by hand; the seeded random set is checked against the defining
 * equations instead. Other tests follow the dirty flag and what happens without data, without an
 * analysis or with a changed variable count. Each test builds its own analyzers.
 */
#include <Omber/Math/PCAnalyzer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace Omber::Math {
namespace {

using Rows = std::vector<std::vector<double>>;

// AddValues gets a bare pointer without a length, so each row must hold at least as many values as
// the analyzer has variables. The analysis is not run here; callers do that afterwards.
void AddRows(PCAnalyzer& analyzer, Rows const& rows) {
  for (auto const& row : rows) analyzer.AddValues(row.data());
}

// Three variables whose scatter matrix is diag(2, 8, 18): the variables are
// the principal axes, in increasing order of variance.
Rows const kAxisData = {{1, 0, 0}, {-1, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 3}, {0, 0, -3}};

TEST(PCAnalyzer, EigenvaluesOfAxisAlignedData) {
  PCAnalyzer analyzer(3);
  AddRows(analyzer, kAxisData);
  analyzer.ComputeAnalysis();
  ASSERT_TRUE(analyzer.HasAnalysis());
  ASSERT_EQ(analyzer.GetEigenValues().rows(), 3);
  ASSERT_EQ(analyzer.GetEigenValues().cols(), 1);
  // The columns have mean 0, so each eigenvalue is a plain sum of squares: 1 + 1 = 2, 4 + 4 = 8, 9
  // + 9 = 18. The sums are not divided by the number of rows.
  EXPECT_DOUBLE_EQ(analyzer.GetEigenValues()(0), 2.0);
  EXPECT_DOUBLE_EQ(analyzer.GetEigenValues()(1), 8.0);
  EXPECT_DOUBLE_EQ(analyzer.GetEigenValues()(2), 18.0);
  // Column k is the unit axis of variable k, whatever its sign.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(std::fabs(analyzer.GetEigenVectors()(k, k)), 1.0, 1e-15) << k;
    // The eigenvectors are orthonormal, so the transpose serves as the inverse. The comparison is
    // exact, with no tolerance.
    EXPECT_TRUE(analyzer.GetInverseEigenVectors() == analyzer.GetEigenVectors().transpose());
  }
  // The count starts from the strongest component, which is the last one: 18 / 28 for one, (18 +
  // 8) / 28 for two.
  EXPECT_NEAR(analyzer.ComputeAccuracy(1), 18.0 / 28.0, 1e-15);
  EXPECT_NEAR(analyzer.ComputeAccuracy(2), 26.0 / 28.0, 1e-15);
}

TEST(PCAnalyzer, AccuracyOfCollinearSnapshots) {
  // On a horizontal line the scatter matrix is diag(2, 0) exactly.
  PCAnalyzer horizontal(2);
  // The first column deviates from its mean by -1, 0 and 1, giving 2. The second is constant and
  // gives 0.
  AddRows(horizontal, {{1, 5}, {2, 5}, {3, 5}});
  horizontal.ComputeAnalysis();
  EXPECT_EQ(horizontal.GetEigenValues()(0), 0.0);
  EXPECT_EQ(horizontal.GetEigenValues()(1), 2.0);
  EXPECT_EQ(horizontal.ComputeAccuracy(1), 1.0);
  EXPECT_EQ(horizontal.ComputeAccuracy(2), 1.0);

  // On a diagonal the eigenvalues are 0 and 4 up to rounding.
  PCAnalyzer diagonal(2);
  AddRows(diagonal, {{0, 0}, {1, 1}, {2, 2}});
  diagonal.ComputeAnalysis();
  // Both columns deviate by -1, 0 and 1, so the scatter matrix is {{2, 2}, {2, 2}}, with
  // eigenvalues 0 and 4. The solver may miss them by a rounding error, hence the tolerance.
  EXPECT_NEAR(diagonal.GetEigenValues()(0), 0.0, 1e-14);
  EXPECT_NEAR(diagonal.GetEigenValues()(1), 4.0, 1e-14);
  EXPECT_NEAR(diagonal.ComputeAccuracy(1), 1.0, 1e-15);
  EXPECT_EQ(diagonal.ComputeAccuracy(2), 1.0);
}

TEST(PCAnalyzer, AccuracyCounts) {
  PCAnalyzer analyzer(3);
  AddRows(analyzer, {{0.1, 7, -2}, {0.3, 1, 4}, {-1.7, 2, 2.5}, {3, -4, 0.25}});
  analyzer.ComputeAnalysis();
  struct Case {
    int count;
    double expected;
  };
  // Counts outside the valid range are limited: 0 and -1 give 0, and 10 gives the same exact 1 as
  // all three components.
  for (Case c : {Case{0, 0.0}, Case{-1, 0.0}, Case{3, 1.0}, Case{10, 1.0}})
    EXPECT_EQ(analyzer.ComputeAccuracy(c.count), c.expected) << c.count;

  // Equal data: every eigenvalue is 0 and the plain sum comes back.
  PCAnalyzer flat(2);
  AddRows(flat, {{1, 1}, {1, 1}});
  flat.ComputeAnalysis();
  EXPECT_EQ(flat.ComputeAccuracy(2), 0.0);
  // No analysis: no eigenvalue.
  EXPECT_EQ(PCAnalyzer(3).ComputeAccuracy(2), 0.0);
}

TEST(PCAnalyzer, EigenvectorsDiagonaliseTheScatterMatrix) {
  // The seed is fixed and the standard defines the output of mt19937, so every run and platform
  // sees the same data.
  std::mt19937 engine(99);
  PCAnalyzer analyzer(5);
  Eigen::MatrixXd data(30, 5);
  for (int r = 0; r < 30; ++r) {
    std::vector<double> row(5);
    // The same value goes into the matrix and the row. The factor c + 1 spreads the columns over
    // different scales, so their variances differ.
    for (int c = 0; c < 5; ++c) row[c] = data(r, c) = static_cast<double>(engine() % 1000) / 100.0 * (c + 1);
    analyzer.AddValues(row.data());
  }
  analyzer.ComputeAnalysis();
  // GetValues returns the rows as they were added, in order and not centred. Centring belongs to
  // the analysis, which is why it is repeated by hand below.
  EXPECT_TRUE(analyzer.GetValues() == data);
  Eigen::MatrixXd const centred = data.rowwise() - data.colwise().mean();
  Eigen::MatrixXd const scatter = centred.transpose() * centred;
  Eigen::MatrixXd const& vectors = analyzer.GetEigenVectors();
  Eigen::MatrixXd const& values = analyzer.GetEigenValues();
  EXPECT_TRUE((vectors.transpose() * vectors).isIdentity(1e-12));
  for (int k = 0; k < 5; ++k) {
    // The defining property of an eigenvector: multiplying by the scatter matrix merely scales it
    // by its eigenvalue. This holds for either sign of the vector, so no sign has to be assumed.
    EXPECT_TRUE((scatter * vectors.col(k)).isApprox(values(k) * vectors.col(k), 1e-10)) << k;
    if (k > 0) {
      EXPECT_LE(values(k - 1), values(k));
    }
  }
}

TEST(PCAnalyzer, ProjectionRoundTrip) {
  PCAnalyzer analyzer(3);
  AddRows(analyzer, {{0.1, 7, -2}, {0.3, 1, 4}, {-1.7, 2, 2.5}, {3, -4, 0.25}});
  analyzer.ComputeAnalysis();
  // This row is not among the added ones: projection works for any row of the right length.
  std::vector<double> const original = {2.5, -1.25, 9};
  std::vector<double> row = original;
  // The row is overwritten in place, so the original is kept separately for the comparisons.
  analyzer.ProjectValues(row.data());
  // The projection is the row times the eigenvectors, not centred.
  Eigen::RowVectorXd const expected =
      Eigen::Map<Eigen::RowVectorXd const>(original.data(), 3) * analyzer.GetEigenVectors();
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(row[c], expected(c), 1e-12);
  // Unprojecting multiplies by the inverse eigenvectors. No mean was subtracted on the way in, so
  // none has to be added back.
  analyzer.UnProjectValues(row.data());
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(row[c], original[c], 1e-12);
}

TEST(PCAnalyzer, NormalizedProjectedData) {
  PCAnalyzer analyzer(3);
  AddRows(analyzer, kAxisData);
  analyzer.ComputeAnalysis();
  Eigen::MatrixXd const normalized = analyzer.GetNormalizedProjectedData();
  ASSERT_EQ(normalized.rows(), 6);
  ASSERT_EQ(normalized.cols(), 3);
  Eigen::MatrixXd const raw = analyzer.GetValues() * analyzer.GetEigenVectors();
  for (int c = 0; c < 3; ++c) {
    // Each column is scaled by its own minimum and maximum, so both ends are reached exactly
    // whatever the sign of the axis.
    EXPECT_EQ(normalized.col(c).minCoeff(), 0.0);
    EXPECT_EQ(normalized.col(c).maxCoeff(), 1.0);
    // Rows keep their order within each column.
    for (int r = 0; r < 6; ++r)
      for (int s = 0; s < 6; ++s)
        if (raw(r, c) < raw(s, c)) {
          EXPECT_LT(normalized(r, c), normalized(s, c));
        }
  }
  // Snapshots of the middle rows sit at the centre of the weaker axes.
  EXPECT_EQ(normalized(4, 0), 0.5);
  EXPECT_EQ(normalized(0, 1), 0.5);
}

TEST(PCAnalyzer, NormalizedProjectionWithConstantColumns) {
  // A constant variable projects to a constant column, which becomes 0.
  PCAnalyzer analyzer(2);
  AddRows(analyzer, {{1, 5}, {2, 5}, {4, 5}});
  analyzer.ComputeAnalysis();
  Eigen::MatrixXd const normalized = analyzer.GetNormalizedProjectedData();
  ASSERT_EQ(normalized.rows(), 3);
  // Column 0 belongs to the smallest eigenvalue, here the constant variable. Its range is zero, so
  // it cannot be scaled by division.
  EXPECT_TRUE(normalized.col(0).isZero(0.0));
  Eigen::VectorXd expected(3);
  // The solver may return an axis with either sign. The values 1, 2, 4 scale to 0, 1/3, 1, and a
  // flipped axis mirrors them to 1, 2/3, 0.
  if (analyzer.GetEigenVectors()(0, 1) > 0)
    expected << 0.0, 1.0 / 3.0, 1.0;
  else
    expected << 1.0, 2.0 / 3.0, 0.0;
  EXPECT_TRUE(normalized.col(1).isApprox(expected, 1e-15));

  // When every snapshot projects to the same point, the raw projection comes
  // back.
  PCAnalyzer same(2);
  AddRows(same, {{3, -1}, {3, -1}});
  same.ComputeAnalysis();
  Eigen::MatrixXd const raw = same.GetNormalizedProjectedData();
  EXPECT_TRUE(raw.isApprox(same.GetValues() * same.GetEigenVectors(), 1e-15));
  // The point (3, -1) is not the origin, so its projection is non-zero and cannot be confused with
  // columns that were set to 0.
  EXPECT_FALSE(raw.isZero());
}

TEST(PCAnalyzer, DirtyLifeCycle) {
  PCAnalyzer analyzer(2);
  EXPECT_TRUE(analyzer.IsDirty());
  analyzer.ComputeAnalysis();  // no data: nothing happens
  EXPECT_TRUE(analyzer.IsDirty());
  EXPECT_FALSE(analyzer.HasAnalysis());

  AddRows(analyzer, {{1, 2}, {3, 5}, {0, 1}});
  EXPECT_TRUE(analyzer.IsDirty());
  analyzer.ComputeAnalysis();
  EXPECT_FALSE(analyzer.IsDirty());
  EXPECT_TRUE(analyzer.HasAnalysis());

  analyzer.SetVariablesCount(2);  // same count: data kept
  EXPECT_FALSE(analyzer.IsDirty());
  EXPECT_EQ(analyzer.GetValues().rows(), 3);

  std::vector<double> const row = {4, 4};
  // New data makes the existing analysis stale. The checks below also show that the earlier rows
  // survive when the matrix grows.
  analyzer.AddValues(row.data());
  EXPECT_TRUE(analyzer.IsDirty());
  EXPECT_EQ(analyzer.GetValues().rows(), 4);
  EXPECT_EQ(analyzer.GetValues()(3, 1), 4.0);
  EXPECT_EQ(analyzer.GetValues()(0, 1), 2.0);

  analyzer.SetVariablesCount(3);  // new count: everything dropped
  EXPECT_EQ(analyzer.GetVariablesCount(), 3);
  EXPECT_TRUE(analyzer.IsDirty());
  EXPECT_EQ(analyzer.GetValues().size(), 0);
  EXPECT_EQ(analyzer.GetEigenValues().size(), 0);
  EXPECT_FALSE(analyzer.HasAnalysis());

  AddRows(analyzer, {{1, 2, 3}, {0, 0, 1}});
  analyzer.ComputeAnalysis();
  // Unlike a changed count, a reset keeps the number of variables but drops both the rows and the
  // analysis made from them.
  analyzer.ResetData();
  EXPECT_TRUE(analyzer.IsDirty());
  EXPECT_EQ(analyzer.GetVariablesCount(), 3);
  EXPECT_EQ(analyzer.GetValues().size(), 0);
  EXPECT_EQ(analyzer.GetEigenVectors().size(), 0);
  EXPECT_EQ(analyzer.GetInverseEigenVectors().size(), 0);
}

TEST(PCAnalyzer, SetValuesTakesRowsAndVariableCount) {
  PCAnalyzer analyzer(2);
  Eigen::MatrixXd values(3, 4);
  // The values are filled in row by row: three snapshots of four variables. The column count
  // replaces the 2 given to the constructor.
  values << 1, 2, 3, 4, 0, 1, 0, 1, 5, 5, 2, 2;
  analyzer.SetValues(values);
  EXPECT_EQ(analyzer.GetVariablesCount(), 4);
  EXPECT_TRUE(analyzer.IsDirty());
  EXPECT_TRUE(analyzer.GetValues() == values);
  analyzer.ComputeAnalysis();
  EXPECT_TRUE(analyzer.HasAnalysis());
  // There are fewer snapshots than variables, yet the eigenvector matrix still has one row per
  // variable.
  EXPECT_EQ(analyzer.GetEigenVectors().rows(), 4);
}

TEST(PCAnalyzer, WithoutAnalysisProjectionsLeaveRowsAlone) {
  // Projections read the last analysis; before there is one, or after the
  // variable count changed, they have nothing to multiply by.
  PCAnalyzer analyzer(2);
  AddRows(analyzer, {{1, 2}, {3, 5}});
  std::vector<double> row = {7, 8};
  // Rows were added but ComputeAnalysis was not called, so both calls must leave the row as it is.
  analyzer.ProjectValues(row.data());
  analyzer.UnProjectValues(row.data());
  EXPECT_EQ(row, (std::vector<double>{7, 8}));
  EXPECT_EQ(analyzer.GetNormalizedProjectedData().size(), 0);
  // Null pointers are ignored: no crash, and the row count below stays at 2.
  analyzer.ProjectValues(nullptr);
  analyzer.AddValues(nullptr);
  EXPECT_EQ(analyzer.GetValues().rows(), 2);
}

TEST(PCAnalyzer, NegativeVariableCountIsZero) {
  PCAnalyzer analyzer(-4);
  EXPECT_EQ(analyzer.GetVariablesCount(), 0);
  double row = 1.0;
  // With no variables there is nothing to store or analyse, so the calls pass without effect and
  // no analysis appears.
  analyzer.AddValues(&row);
  analyzer.ComputeAnalysis();
  EXPECT_FALSE(analyzer.HasAnalysis());
  analyzer.SetVariablesCount(-1);
  EXPECT_EQ(analyzer.GetVariablesCount(), 0);
}

}  // namespace
}  // namespace Omber::Math
