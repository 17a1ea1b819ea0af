#include <Omber/Math/Delaunay.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include <boost/multiprecision/cpp_int.hpp>

namespace Omber::Math::Delaunay {

namespace {

using ExactInt = boost::multiprecision::cpp_int;

// Half a unit in the last place of 1.0: the relative rounding error of one
// double operation.
constexpr double kEpsilon = 0x1p-53;
// Error bounds of the double evaluations below (Shewchuk, "Adaptive Precision
// Floating-Point Arithmetic and Fast Robust Geometric Predicates", 1997).
constexpr double kOrientationBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kInCircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;

int Sign(double value) {
  return (value > 0.0) - (value < 0.0);
}

// The error bounds hold only when no product underflows or overflows. With
// every non-zero coordinate difference between 2^-200 and 2^200, products of
// up to four of them and their sums stay well inside the normal range. A zero
// difference is exact (two doubles differ by a non-zero double whenever they
// differ), so it never disturbs the bound.
bool IsSafeDifference(double value) {
  double const magnitude = std::fabs(value);
  return magnitude == 0.0 || (magnitude >= 0x1p-200 && magnitude <= 0x1p200);
}

template <std::size_t N>
bool AreSafeDifferences(std::array<double, N> const& values) {
  return std::all_of(values.begin(), values.end(), IsSafeDifference);
}

// Writes finite doubles as integers that are all the same power of two apart
// from the original values, so that sums and products keep their signs and
// are computed without rounding.
template <std::size_t N>
std::array<ExactInt, N> ToScaledIntegers(std::array<double, N> const& values) {
  std::array<std::int64_t, N> mantissas{};
  std::array<int, N> exponents{};
  int minExponent = INT_MAX;
  for (std::size_t i = 0; i < N; ++i) {
    if (values[i] == 0.0) continue;
    int exponent = 0;
    double const fraction = std::frexp(values[i], &exponent);
    mantissas[i] = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    exponents[i] = exponent - 53;
    minExponent = std::min(minExponent, exponents[i]);
  }
  std::array<ExactInt, N> result;
  for (std::size_t i = 0; i < N; ++i) {
    result[i] = mantissas[i];
    if (mantissas[i] != 0) result[i] <<= static_cast<unsigned>(exponents[i] - minExponent);
  }
  return result;
}

int ExactOrientation(std::array<double, 6> const& p) {
  auto const [ax, ay, bx, by, cx, cy] = ToScaledIntegers(p);
  ExactInt const det = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  return det.sign();
}

int ExactInCircle(std::array<double, 8> const& p) {
  auto const [ax, ay, bx, by, cx, cy, dx, dy] = ToScaledIntegers(p);
  ExactInt const adx = ax - dx, ady = ay - dy;
  ExactInt const bdx = bx - dx, bdy = by - dy;
  ExactInt const cdx = cx - dx, cdy = cy - dy;
  ExactInt const det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                       (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                       (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
  return det.sign();
}

// The triangles under construction, with a map from each directed edge to the
// triangle that holds it (every triangle is counter-clockwise, so an interior
// edge is held once in each direction).
class CMesh {
 public:
  explicit CMesh(std::size_t pointsCount) : pointsCount_(pointsCount) {}

  void Add(std::size_t a, std::size_t b, std::size_t c) {
    triangles_.push_back({a, b, c});
    Link(triangles_.size() - 1);
  }

  // The triangle that holds the directed edge a -> b, or npos.
  std::size_t Find(std::size_t a, std::size_t b) const {
    auto const found = edges_.find(Key(a, b));
    return found == edges_.end() ? npos : found->second;
  }

  // The vertex of triangle t that is neither a nor b.
  std::size_t Third(std::size_t t, std::size_t a, std::size_t b) const {
    for (std::size_t v : triangles_[t])
      if (v != a && v != b) return v;
    return npos;
  }

  // Replaces triangles t0 and t1 by (first0) and (first1). Both old triangles
  // leave the edge map before the new ones enter it, since they share edges.
  void Replace(std::size_t t0, std::array<std::size_t, 3> const& first0, std::size_t t1,
               std::array<std::size_t, 3> const& first1) {
    Unlink(t0);
    Unlink(t1);
    triangles_[t0] = first0;
    triangles_[t1] = first1;
    Link(t0);
    Link(t1);
  }

  std::vector<std::array<std::size_t, 3>> const& Triangles() const { return triangles_; }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  // Indices are below the point count, so the key is unique for any count
  // that fits in memory.
  std::uint64_t Key(std::size_t a, std::size_t b) const {
    return static_cast<std::uint64_t>(a) * pointsCount_ + b;
  }

  void Link(std::size_t t) {
    auto const& tri = triangles_[t];
    for (int i = 0; i < 3; ++i) edges_[Key(tri[i], tri[(i + 1) % 3])] = t;
  }

  void Unlink(std::size_t t) {
    auto const& tri = triangles_[t];
    for (int i = 0; i < 3; ++i) edges_.erase(Key(tri[i], tri[(i + 1) % 3]));
  }

  std::size_t pointsCount_;
  std::vector<std::array<std::size_t, 3>> triangles_;
  std::unordered_map<std::uint64_t, std::size_t> edges_;
};

}  // namespace

int Orientation(double ax, double ay, double bx, double by, double cx, double cy) {
  std::array<double, 6> const p{ax, ay, bx, by, cx, cy};
  if (!std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); })) return 0;

  std::array<double, 4> const d{ax - cx, by - cy, ay - cy, bx - cx};
  if (AreSafeDifferences(d)) {
    double const left = d[0] * d[1];
    double const right = d[2] * d[3];
    double const det = left - right;
    // Products of opposite signs (or a zero one) cannot cancel: the sign of
    // the difference is already exact.
    if ((left > 0.0 && right <= 0.0) || (left < 0.0 && right >= 0.0) || left == 0.0) return Sign(det);
    double const bound = kOrientationBound * (std::fabs(left) + std::fabs(right));
    if (det > bound || -det > bound) return Sign(det);
  }
  return ExactOrientation(p);
}

int InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  std::array<double, 8> const p{ax, ay, bx, by, cx, cy, dx, dy};
  if (!std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); })) return 0;

  double const adx = ax - dx, ady = ay - dy;
  double const bdx = bx - dx, bdy = by - dy;
  double const cdx = cx - dx, cdy = cy - dy;
  if (AreSafeDifferences(std::array<double, 6>{adx, ady, bdx, bdy, cdx, cdy})) {
    double const bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    double const cdxady = cdx * ady, adxcdy = adx * cdy;
    double const adxbdy = adx * bdy, bdxady = bdx * ady;
    double const alift = adx * adx + ady * ady;
    double const blift = bdx * bdx + bdy * bdy;
    double const clift = cdx * cdx + cdy * cdy;
    double const det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    double const permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    double const bound = kInCircleBound * permanent;
    if (det > bound || -det > bound) return Sign(det);
  }
  return ExactInCircle(p);
}

std::vector<std::size_t> Triangulate(std::vector<double> const& coords) {
  std::size_t const count = coords.size() / 2;
  auto x = [&](std::size_t i) { return coords[2 * i]; };
  auto y = [&](std::size_t i) { return coords[2 * i + 1]; };
  auto orient = [&](std::size_t a, std::size_t b, std::size_t c) {
    return Orientation(x(a), y(a), x(b), y(b), x(c), y(c));
  };

  // The usable points in lexicographic order, each position once. The stable
  // sort keeps the lowest index of a repeated position first, and unique keeps
  // that one.
  std::vector<std::size_t> order;
  order.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    if (std::isfinite(x(i)) && std::isfinite(y(i))) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return x(a) < x(b) || (x(a) == x(b) && y(a) < y(b));
  });
  order.erase(std::unique(order.begin(), order.end(),
                          [&](std::size_t a, std::size_t b) { return x(a) == x(b) && y(a) == y(b); }),
              order.end());
  if (order.size() < 3) return {};

  // The first points may lie on one line (sorted along it); the first point
  // off that line closes a fan of triangles over them.
  std::size_t apex = 2;
  while (apex < order.size() && orient(order[0], order[1], order[apex]) == 0) ++apex;
  if (apex == order.size()) return {};

  CMesh mesh(count);
  // The convex hull of the points inserted so far, counter-clockwise. Points
  // that lie on a hull edge stay in it as vertices.
  std::vector<std::size_t> hull;
  std::size_t const top = order[apex];
  if (orient(order[0], order[1], top) > 0) {
    for (std::size_t i = 0; i + 1 < apex; ++i) mesh.Add(order[i], order[i + 1], top);
    hull.assign(order.begin(), order.begin() + apex);
  } else {
    for (std::size_t i = 0; i + 1 < apex; ++i) mesh.Add(order[i + 1], order[i], top);
    hull.assign(order.rend() - apex, order.rend());
  }
  hull.push_back(top);

  // Sweep: each further point is lexicographically greater than all earlier
  // ones, so it lies strictly outside their hull. It is joined to every hull
  // edge that it sees strictly from the outside; those edges form one chain,
  // which the point replaces in the hull.
  std::vector<char> visible;
  for (std::size_t j = apex + 1; j < order.size(); ++j) {
    std::size_t const q = order[j];
    std::size_t const m = hull.size();
    visible.assign(m, 0);
    for (std::size_t i = 0; i < m; ++i) visible[i] = orient(hull[i], hull[(i + 1) % m], q) < 0;
    std::size_t start = m;
    for (std::size_t i = 0; i < m; ++i)
      if (visible[i] && !visible[(i + m - 1) % m]) {
        start = i;
        break;
      }
    if (start == m) continue;  // cannot happen for a point outside the hull; skipped to stay safe
    std::size_t chain = 0;
    while (chain < m && visible[(start + chain) % m]) {
      mesh.Add(hull[(start + chain + 1) % m], hull[(start + chain) % m], q);
      ++chain;
    }
    std::vector<std::size_t> next;
    next.reserve(m - chain + 2);
    next.push_back(hull[start]);
    next.push_back(q);
    for (std::size_t i = chain; i < m; ++i) next.push_back(hull[(start + i) % m]);
    hull.swap(next);
  }

  // Lawson's flips: an edge whose opposite vertex lies strictly inside the
  // circumcircle of its other triangle is replaced by the other diagonal of
  // their quadrilateral, until no such edge is left. With exact predicates
  // this ends and leaves a Delaunay triangulation.
  std::vector<std::pair<std::size_t, std::size_t>> pending;
  for (auto const& tri : mesh.Triangles())
    for (int i = 0; i < 3; ++i) pending.emplace_back(tri[i], tri[(i + 1) % 3]);
  while (!pending.empty()) {
    auto const [a, b] = pending.back();
    pending.pop_back();
    std::size_t const t0 = mesh.Find(a, b);
    std::size_t const t1 = mesh.Find(b, a);
    if (t0 == CMesh::npos || t1 == CMesh::npos) continue;
    std::size_t const c = mesh.Third(t0, a, b);
    std::size_t const d = mesh.Third(t1, b, a);
    if (InCircle(x(a), y(a), x(b), y(b), x(c), y(c), x(d), y(d)) <= 0) continue;
    // An illegal edge always has a strictly convex quadrilateral around it;
    // the check keeps a flat triangle out whatever happens.
    if (orient(c, a, d) <= 0 || orient(d, b, c) <= 0) continue;
    mesh.Replace(t0, {c, a, d}, t1, {d, b, c});
    pending.emplace_back(a, d);
    pending.emplace_back(d, b);
    pending.emplace_back(b, c);
    pending.emplace_back(c, a);
  }

  std::vector<std::size_t> result;
  result.reserve(mesh.Triangles().size() * 3);
  for (auto const& tri : mesh.Triangles()) result.insert(result.end(), tri.begin(), tri.end());
  return result;
}

}  // namespace Omber::Math::Delaunay
