#include <Omber/Math/PCSynthesizer.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <Omber/Math/Delaunay.h>

namespace Omber::Math {

namespace {

// A weight whose magnitude is below this is taken as exactly 0 for the third
// vertex, whose weight is computed from the other two.
constexpr double kZeroWeight = 1e-6;
// How far outside [0, 1] a barycentric weight may stray when no triangle
// holds the point exactly. Rounding puts points that lie on an edge, on a
// vertex or on the border of the map slightly outside every triangle around
// them; this slack lets them fall into one of those triangles.
constexpr double kWeightSlack = 1e-9;

struct SWeights {
  double w0, w1, w2;
};

// Barycentric weights of (X, Y) in the triangle (i0, i1, i2), where U is
// component n-2 (the map's y) and V component n-1 (the map's x). False when
// the point lies outside by more than `slack`; a NaN weight fails too.
bool ComputeWeights(Eigen::MatrixXd const& points, Eigen::Index xColumn, Eigen::Index yColumn,
                    std::size_t const* tri, double X, double Y, double slack, SWeights& weights) {
  auto const i0 = static_cast<Eigen::Index>(tri[0]);
  auto const i1 = static_cast<Eigen::Index>(tri[1]);
  auto const i2 = static_cast<Eigen::Index>(tri[2]);
  double const U0 = points(i0, yColumn), V0 = points(i0, xColumn);
  double const U1 = points(i1, yColumn), V1 = points(i1, xColumn);
  double const U2 = points(i2, yColumn), V2 = points(i2, xColumn);
  auto inRange = [slack](double w) { return w >= -slack && w <= 1.0 + slack; };

  double const d = (V2 - V1) * (U0 - U2) + (U1 - U2) * (V0 - V2);
  double const w0 = ((V2 - V1) * (Y - U2) + (U1 - U2) * (X - V2)) / d;
  if (!inRange(w0)) return false;
  double const w1 = ((Y - U2) * (V0 - V2) + (U2 - U0) * (X - V2)) / d;
  if (!inRange(w1)) return false;
  double w2 = 1.0 - w0 - w1;
  if (std::fabs(w2) < kZeroWeight) w2 = 0.0;
  if (!inRange(w2)) return false;
  weights = {w0, w1, w2};
  return true;
}

int ToIndex(std::size_t index) {
  return static_cast<int>(std::min<std::size_t>(index, std::numeric_limits<int>::max()));
}

}  // namespace

PCSynthesizer::PCSynthesizer(PCAnalyzer const& analyzer) : analyzer_(analyzer) {}

void PCSynthesizer::Initialize() {
  Eigen::Index const n = analyzer_.GetVariablesCount();
  Eigen::MatrixXd const& values = analyzer_.GetValues();
  if (values.size() == 0 || n < 2 || values.cols() != n || !analyzer_.HasAnalysis()) return;

  Eigen::Index const snapshots = values.rows();
  Eigen::Index const xColumn = n - 1;
  Eigen::Index const yColumn = n - 2;
  Eigen::MatrixXd projected(snapshots + 4, n);
  Eigen::RowVectorXd row(n);
  for (Eigen::Index r = 0; r < snapshots; ++r) {
    row = values.row(r);
    PCAnalyzer::MultiplyRow(row.data(), analyzer_.GetEigenVectors(), row.data());
    projected.row(r) = row;
  }

  // Ranges of both axes (fmin and fmax pass over NaN entries), and the last
  // snapshot at each extreme.
  double newXMin = projected(0, xColumn), newXMax = newXMin;
  double newYMin = projected(0, yColumn), newYMax = newYMin;
  for (Eigen::Index r = 1; r < snapshots; ++r) {
    newXMin = std::fmin(newXMin, projected(r, xColumn));
    newXMax = std::fmax(newXMax, projected(r, xColumn));
    newYMin = std::fmin(newYMin, projected(r, yColumn));
    newYMax = std::fmax(newYMax, projected(r, yColumn));
  }
  Eigen::Index sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
  for (Eigen::Index r = 0; r < snapshots; ++r) {
    if (projected(r, xColumn) == newXMin) sx0 = r;
    if (projected(r, xColumn) == newXMax) sx1 = r;
    if (projected(r, yColumn) == newYMin) sy0 = r;
    if (projected(r, yColumn) == newYMax) sy1 = r;
  }

  // A corner takes its x from the snapshot sx and its y from the snapshot sy;
  // its other components mix those two snapshots, the nearer one weighing
  // more.
  auto setCorner = [&](Eigen::Index corner, Eigen::Index sx, Eigen::Index sy) {
    Eigen::Index const c = snapshots + corner;
    projected(c, xColumn) = projected(sx, xColumn);
    projected(c, yColumn) = projected(sy, yColumn);
    double const toSx = projected(c, yColumn) - projected(sx, yColumn);
    double const toSy = projected(c, xColumn) - projected(sy, xColumn);
    double const a = toSx * toSx;
    double const b = toSy * toSy;
    double const s = a + b;
    for (Eigen::Index k = 0; k < n - 2; ++k) {
      projected(c, k) = s == 0.0 ? projected(sy, k) * 0.5 + projected(sx, k) * 0.5
                                 : projected(sy, k) * a / s + projected(sx, k) * b / s;
    }
  };
  setCorner(0, sx0, sy0);
  setCorner(1, sx1, sy0);
  setCorner(2, sx0, sy1);
  setCorner(3, sx1, sy1);

  std::vector<double> coords;
  coords.reserve(static_cast<std::size_t>(projected.rows()) * 2);
  for (Eigen::Index r = 0; r < projected.rows(); ++r) {
    coords.push_back(projected(r, xColumn));
    coords.push_back(projected(r, yColumn));
  }
  triangles_ = Delaunay::Triangulate(coords);
  points_ = std::move(projected);
  xMin_ = newXMin;
  xMax_ = newXMax;
  yMin_ = newYMin;
  yMax_ = newYMax;
}

int PCSynthesizer::Synthesize2D(double x, double y, double* out) const {
  Eigen::Index const n = analyzer_.GetVariablesCount();
  if (n < 2 || out == nullptr || !analyzer_.HasAnalysis()) return -1;
  Eigen::Index const xColumn = n - 1;
  Eigen::Index const yColumn = n - 2;

  double const X = x * (xMax_ - xMin_) + xMin_;
  double const Y = y * (yMax_ - yMin_) + yMin_;
  out[xColumn] = X;
  out[yColumn] = Y;

  // The map is searched only when it was built for this variable count: the
  // triangles index its points, whose columns must match the output row.
  std::size_t const* found = nullptr;
  SWeights weights{};
  if (points_.cols() == n) {
    // The exact test first, so that a point inside a triangle always takes
    // the first such triangle; the slack only fills the gaps that rounding
    // leaves along edges and on the border.
    for (double slack : {0.0, kWeightSlack}) {
      for (std::size_t t = 0; t + 2 < triangles_.size() && found == nullptr; t += 3)
        if (ComputeWeights(points_, xColumn, yColumn, &triangles_[t], X, Y, slack, weights))
          found = &triangles_[t];
      if (found != nullptr) break;
    }
  }

  int result = -1;
  if (found != nullptr) {
    auto const i0 = static_cast<Eigen::Index>(found[0]);
    auto const i1 = static_cast<Eigen::Index>(found[1]);
    auto const i2 = static_cast<Eigen::Index>(found[2]);
    for (Eigen::Index c = 0; c < n - 2; ++c)
      out[c] = weights.w0 * points_(i0, c) + weights.w1 * points_(i1, c) + weights.w2 * points_(i2, c);
    if (weights.w1 > weights.w0 && weights.w1 > weights.w2)
      result = ToIndex(found[1]);
    else if (weights.w2 > weights.w0)
      result = ToIndex(found[2]);
    else
      result = ToIndex(found[0]);
  }

  PCAnalyzer::MultiplyRow(out, analyzer_.GetInverseEigenVectors(), out);
  return result;
}

void PCSynthesizer::Project2D(double* row, double& x, double& y) const {
  Eigen::Index const n = analyzer_.GetVariablesCount();
  if (n < 2 || row == nullptr || !analyzer_.HasAnalysis()) return;
  PCAnalyzer::MultiplyRow(row, analyzer_.GetEigenVectors(), row);
  x = 0.0;
  y = 0.0;
  if (xMax_ != xMin_ && yMax_ != yMin_) {
    x = (row[n - 1] - xMin_) / (xMax_ - xMin_);
    y = (row[n - 2] - yMin_) / (yMax_ - yMin_);
  }
}

}  // namespace Omber::Math
