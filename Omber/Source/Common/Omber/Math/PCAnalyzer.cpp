/*
 * Principal component analysis over rows of samples. Rows are collected with AddValues or
 * SetValues, which mark the analysis stale; ComputeAnalysis then derives eigenvalues and
 * eigenvectors, which the accuracy and projection methods read. Projection multiplies a row by the
 * eigenvector matrix, and unprojection by its transpose.
 */
#include <Omber/Math/PCAnalyzer.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <Eigen/Eigenvalues>

namespace Omber::Math {

PCAnalyzer::PCAnalyzer(int variablesCount) : variablesCount_(std::max(variablesCount, 0)) {}

void PCAnalyzer::SetVariablesCount(int count) {
  count = std::max(count, 0);
  // An unchanged count keeps the rows and the analysis; a new one discards both, as the old rows
  // have another width.
  if (count == variablesCount_) return;
  variablesCount_ = count;
  ResetData();
}

void PCAnalyzer::ResetData() {
  values_.resize(0, 0);
  eigenValues_.resize(0, 0);
  eigenVectors_.resize(0, 0);
  inverseEigenVectors_.resize(0, 0);
  dirty_ = true;
}

// The row must hold at least variablesCount_ values, which are copied.
void PCAnalyzer::AddValues(double const* row) {
  if (row == nullptr) return;
  Eigen::Index const rows = values_.rows();
  // After a reset the matrix has no column; the new row sets them.
  values_.conservativeResize(rows + 1, variablesCount_);
  for (int c = 0; c < variablesCount_; ++c) values_(rows, c) = row[c];
  dirty_ = true;
}

void PCAnalyzer::SetValues(Eigen::MatrixXd const& newValues) {
  values_ = newValues;
  variablesCount_ =
      static_cast<int>(std::min<Eigen::Index>(newValues.cols(), std::numeric_limits<int>::max()));
  if (values_.cols() != variablesCount_) values_.conservativeResize(values_.rows(), variablesCount_);
  dirty_ = true;
}

// Compares shapes only and ignores dirty_: after rows are added, projections use the previous
// eigenvectors until ComputeAnalysis runs again.
bool PCAnalyzer::HasAnalysis() const {
  Eigen::Index const n = variablesCount_;
  return n > 0 && eigenVectors_.rows() == n && eigenVectors_.cols() == n &&
         inverseEigenVectors_.rows() == n && inverseEigenVectors_.cols() == n;
}

void PCAnalyzer::ComputeAnalysis() {
  // With no values dirty_ stays set, so a later call still computes.
  if (!dirty_ || values_.size() == 0) return;
  Eigen::MatrixXd const centred = values_.rowwise() - values_.colwise().mean();
  // Not divided by the row count: that would scale every eigenvalue alike and change neither the
  // directions nor the ratios in ComputeAccuracy.
  Eigen::MatrixXd const scatter = centred.transpose() * centred;
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> const solver(scatter, Eigen::ComputeEigenvectors);
  // The solver sorts eigenvalues in increasing order, so the strongest components come last;
  // ComputeAccuracy relies on this.
  eigenValues_ = solver.eigenvalues();
  eigenVectors_ = solver.eigenvectors();
  // The eigenvectors are orthonormal, so the transpose is the inverse.
  inverseEigenVectors_ = eigenVectors_.transpose();
  dirty_ = false;
}

double PCAnalyzer::ComputeAccuracy(int count) const {
  Eigen::Index const size = eigenValues_.size();
  // Both sums run in index order, so that asking for every component gives
  // exactly 1 whatever the eigenvalues are.
  double total = 0.0;
  for (Eigen::Index i = 0; i < size; ++i) total += eigenValues_(i);
  Eigen::Index const k = std::min<Eigen::Index>(count, size);
  if (k < 1) return 0.0;
  double part = 0.0;
  // Sums the k largest: eigenvalues 1, 3 and 6 with count 2 give (3 + 6) / 10 = 0.9.
  for (Eigen::Index i = size - k; i < size; ++i) part += eigenValues_(i);
  return total != 0.0 ? part / total : part;
}

void PCAnalyzer::MultiplyRow(double const* in, Eigen::MatrixXd const& matrix, double* out) {
  Eigen::Index const n = matrix.cols();
  // Collected apart from out because callers pass the same row as input and output; writing
  // directly would overwrite values still to be read.
  std::vector<double> product(static_cast<std::size_t>(n), 0.0);
  for (Eigen::Index j = 0; j < n; ++j) {
    double sum = 0.0;
    for (Eigen::Index k = 0; k < matrix.rows(); ++k) sum += in[k] * matrix(k, j);
    product[static_cast<std::size_t>(j)] = sum;
  }
  std::copy(product.begin(), product.end(), out);
}

Eigen::MatrixXd PCAnalyzer::GetNormalizedProjectedData() const {
  if (!HasAnalysis() || values_.cols() != variablesCount_) return Eigen::MatrixXd();
  Eigen::Index const rows = values_.rows();
  Eigen::Index const n = variablesCount_;
  Eigen::MatrixXd projected(rows, n);
  Eigen::RowVectorXd row(n);
  for (Eigen::Index r = 0; r < rows; ++r) {
    row = values_.row(r);
    MultiplyRow(row.data(), eigenVectors_, row.data());
    projected.row(r) = row;
  }
  // Without rows there is no row 0 to start the minima and maxima from.
  if (rows == 0) return projected;

  // fmin and fmax pass over NaN entries, so that one unreadable value does not
  // hide the range of the others.
  Eigen::RowVectorXd minima = projected.row(0);
  Eigen::RowVectorXd maxima = projected.row(0);
  for (Eigen::Index r = 1; r < rows; ++r)
    for (Eigen::Index c = 0; c < n; ++c) {
      minima(c) = std::fmin(minima(c), projected(r, c));
      maxima(c) = std::fmax(maxima(c), projected(r, c));
    }
  bool anyRange = false;
  for (Eigen::Index c = 0; c < n; ++c) anyRange = anyRange || maxima(c) != minima(c);
  if (!anyRange) return projected;

  for (Eigen::Index c = 0; c < n; ++c) {
    double const range = maxima(c) - minima(c);
    for (Eigen::Index r = 0; r < rows; ++r) {
      double const shifted = projected(r, c) - minima(c);
      // A column without spread becomes 0 instead of 0 / 0.
      projected(r, c) = range == 0.0 ? 0.0 : shifted / range;
    }
  }
  return projected;
}

// Rotates the row in place without subtracting the column means, so UnProjectValues restores it up
// to rounding.
void PCAnalyzer::ProjectValues(double* row) const {
  if (row == nullptr || !HasAnalysis()) return;
  MultiplyRow(row, eigenVectors_, row);
}

void PCAnalyzer::UnProjectValues(double* row) const {
  if (row == nullptr || !HasAnalysis()) return;
  MultiplyRow(row, inverseEigenVectors_, row);
}

}  // namespace Omber::Math
