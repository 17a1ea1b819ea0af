// Principal-component analysis of a set of observations (snapshots of n
// parameter values).
//
// Rows of n values are collected; ComputeAnalysis centres each variable on its
// mean, forms the scatter matrix (centred data transposed times centred data,
// not divided by the number of rows) and decomposes it into eigenvalues, in
// increasing order, and unit eigenvectors, the columns of an n x n matrix in
// the same order: column n-1 is the strongest principal axis and column n-2
// the second. Rows are projected onto the axes (row times the eigenvectors,
// not centred) and back (times their transpose, which is their inverse).
//
// Life cycle: empty -> rows added (dirty) -> ComputeAnalysis (clean) -> more
// rows, SetVariablesCount or ResetData (dirty again). The projections and the
// accuracy read the last computed analysis and never compute it themselves.
// Until an analysis of the current variable count exists (HasAnalysis), the
// projections leave their rows unchanged and GetNormalizedProjectedData gives
// an empty matrix.
//
// Threads: no locking; one thread at a time, or several that only call the
// const operations. Not real-time safe (the operations allocate).
#pragma once

#include <Eigen/Core>

namespace Omber::Math {

class PCAnalyzer {
 public:
  // A negative count is taken as 0.
  explicit PCAnalyzer(int variablesCount);

  // When the count differs from the current one, keeps it and drops all data
  // (ResetData). A negative count is taken as 0.
  void SetVariablesCount(int variablesCount);
  // Drops the observations and the analysis; the data is then dirty.
  void ResetData();
  // Appends one observation: GetVariablesCount() values read from `row`, in
  // variable order. A null row is ignored.
  void AddValues(double const* row);
  // Replaces every observation by the rows of `values`, whose column count
  // becomes the variable count; the data is then dirty. The previous analysis
  // stays until the next ComputeAnalysis.
  void SetValues(Eigen::MatrixXd const& values);

  // Computes the analysis when the data is dirty and holds at least one
  // value; otherwise does nothing.
  void ComputeAnalysis();
  // The share of the total variance carried by the `count` strongest
  // components: the sum of the min(count, n) largest eigenvalues over the sum
  // of all of them (the plain sum when the total is 0); 0 when count < 1.
  double ComputeAccuracy(int count) const;
  // The observations projected onto the axes (one row per observation, one
  // column per component in increasing order of eigenvalue), each column then
  // scaled to [0, 1] over the rows; a column whose values are all equal
  // becomes 0. When no column varies at all, the projection comes back
  // unscaled.
  Eigen::MatrixXd GetNormalizedProjectedData() const;
  // Replaces the n values of `row` by their projection (row times the
  // eigenvectors). A null row is ignored.
  void ProjectValues(double* row) const;
  // Replaces the n values of `row` by row times the transposed eigenvectors,
  // undoing ProjectValues. A null row is ignored.
  void UnProjectValues(double* row) const;

  int GetVariablesCount() const { return variablesCount_; }
  // True when observations were added or dropped since the last analysis.
  bool IsDirty() const { return dirty_; }
  // True when eigenvectors of the current variable count are there (n > 0).
  bool HasAnalysis() const;
  // The observations, one row each, n columns (no row at all after a reset).
  Eigen::MatrixXd const& GetValues() const { return values_; }
  // n x 1, increasing; empty before the first analysis.
  Eigen::MatrixXd const& GetEigenValues() const { return eigenValues_; }
  // n x n, unit columns in the order of the eigenvalues.
  Eigen::MatrixXd const& GetEigenVectors() const { return eigenVectors_; }
  // n x n, the transpose of the eigenvectors.
  Eigen::MatrixXd const& GetInverseEigenVectors() const { return inverseEigenVectors_; }

  // Multiplies the n values at `in` (a row) by the n x n `matrix` into `out`,
  // summing each entry in index order. Every projection of the analysis and
  // of its map goes through here, so that one row projected one at a time or
  // as part of the whole data gives the same bits. `in` and `out` may be the
  // same.
  static void MultiplyRow(double const* in, Eigen::MatrixXd const& matrix, double* out);

 private:
  Eigen::MatrixXd values_;
  int variablesCount_;
  bool dirty_ = true;
  Eigen::MatrixXd eigenValues_;
  Eigen::MatrixXd eigenVectors_;
  Eigen::MatrixXd inverseEigenVectors_;
};

}  // namespace Omber::Math
