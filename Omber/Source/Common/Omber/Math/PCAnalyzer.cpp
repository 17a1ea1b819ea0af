#include <Omber/Math/PCAnalyzer.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <Eigen/Eigenvalues>

namespace Omber::Math {

PCAnalyzer::PCAnalyzer(int variablesCount) : variablesCount(std::max(variablesCount, 0)) {}

void PCAnalyzer::SetVariablesCount(int count) {
  count = std::max(count, 0);
  if (count == variablesCount) return;
  variablesCount = count;
  ResetData();
}

void PCAnalyzer::ResetData() {
  values.resize(0, 0);
  eigenValues.resize(0, 0);
  eigenVectors.resize(0, 0);
  inverseEigenVectors.resize(0, 0);
  dirty = true;
}

void PCAnalyzer::AddValues(double const* row) {
  if (row == nullptr) return;
  Eigen::Index const rows = values.rows();
  // After a reset the matrix has no column; the new row sets them.
  values.conservativeResize(rows + 1, variablesCount);
  for (int c = 0; c < variablesCount; ++c) values(rows, c) = row[c];
  dirty = true;
}

void PCAnalyzer::SetValues(Eigen::MatrixXd const& newValues) {
  values = newValues;
  variablesCount =
      static_cast<int>(std::min<Eigen::Index>(newValues.cols(), std::numeric_limits<int>::max()));
  if (values.cols() != variablesCount) values.conservativeResize(values.rows(), variablesCount);
  dirty = true;
}

bool PCAnalyzer::HasAnalysis() const {
  Eigen::Index const n = variablesCount;
  return n > 0 && eigenVectors.rows() == n && eigenVectors.cols() == n && inverseEigenVectors.rows() == n &&
         inverseEigenVectors.cols() == n;
}

void PCAnalyzer::ComputeAnalysis() {
  if (!dirty || values.size() == 0) return;
  Eigen::MatrixXd const centred = values.rowwise() - values.colwise().mean();
  Eigen::MatrixXd const scatter = centred.transpose() * centred;
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> const solver(scatter, Eigen::ComputeEigenvectors);
  eigenValues = solver.eigenvalues();
  eigenVectors = solver.eigenvectors();
  inverseEigenVectors = eigenVectors.transpose();
  dirty = false;
}

double PCAnalyzer::ComputeAccuracy(int count) const {
  Eigen::Index const size = eigenValues.size();
  // Both sums run in index order, so that asking for every component gives
  // exactly 1 whatever the eigenvalues are.
  double total = 0.0;
  for (Eigen::Index i = 0; i < size; ++i) total += eigenValues(i);
  Eigen::Index const k = std::min<Eigen::Index>(count, size);
  if (k < 1) return 0.0;
  double part = 0.0;
  for (Eigen::Index i = size - k; i < size; ++i) part += eigenValues(i);
  return total != 0.0 ? part / total : part;
}

void PCAnalyzer::MultiplyRow(double const* in, Eigen::MatrixXd const& matrix, double* out) {
  Eigen::Index const n = matrix.cols();
  std::vector<double> product(static_cast<std::size_t>(n), 0.0);
  for (Eigen::Index j = 0; j < n; ++j) {
    double sum = 0.0;
    for (Eigen::Index k = 0; k < matrix.rows(); ++k) sum += in[k] * matrix(k, j);
    product[static_cast<std::size_t>(j)] = sum;
  }
  std::copy(product.begin(), product.end(), out);
}

Eigen::MatrixXd PCAnalyzer::GetNormalizedProjectedData() const {
  if (!HasAnalysis() || values.cols() != variablesCount) return Eigen::MatrixXd();
  Eigen::Index const rows = values.rows();
  Eigen::Index const n = variablesCount;
  Eigen::MatrixXd projected(rows, n);
  Eigen::RowVectorXd row(n);
  for (Eigen::Index r = 0; r < rows; ++r) {
    row = values.row(r);
    MultiplyRow(row.data(), eigenVectors, row.data());
    projected.row(r) = row;
  }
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
      projected(r, c) = range == 0.0 ? 0.0 : shifted / range;
    }
  }
  return projected;
}

void PCAnalyzer::ProjectValues(double* row) const {
  if (row == nullptr || !HasAnalysis()) return;
  MultiplyRow(row, eigenVectors, row);
}

void PCAnalyzer::UnProjectValues(double* row) const {
  if (row == nullptr || !HasAnalysis()) return;
  MultiplyRow(row, inverseEigenVectors, row);
}

}  // namespace Omber::Math
