// Synthesis of parameter values from a point of a two-dimensional map built
// on a principal-component analysis.
//
// The map's x axis is the strongest component (n-1) and its y axis the second
// (n-2), each scaled to [0, 1] over the range of the projected observations.
// Initialize projects the observations, adds four corner points at the
// extremes of both ranges and triangulates them all (Delaunay). Synthesize2D
// finds the triangle that holds a map point, interpolates the other
// components between its vertices and turns the result back into variable
// values; Project2D goes the other way.
//
// The analyzer is not owned and must outlive the synthesizer. Initialize is
// called again whenever the analysis changes; until then the synthesizer keeps
// the previous map. Maps with fewer than two variables, and analyzers without
// a current analysis, synthesise and project nothing.
//
// Threads: no locking; one thread at a time, or several that only call the
// const operations while neither the synthesizer nor its analyzer changes.
// Not real-time safe (the operations allocate).
#pragma once

#include <cstddef>
#include <vector>

#include <Omber/Math/PCAnalyzer.h>

namespace Omber::Math {

class PCSynthesizer {
 public:
  // Bound to `analyzer`; the map is empty and every range is 0.
  explicit PCSynthesizer(PCAnalyzer const& analyzer);
  // A copy would stay bound to the original's analyzer: an owner that copies
  // an analyzer builds a new synthesizer on the copy and initialises it.
  PCSynthesizer(PCSynthesizer const&) = delete;
  PCSynthesizer& operator=(PCSynthesizer const&) = delete;

  // Builds the map from the analyzer's current analysis. Does nothing (the map
  // stays as it was) when the analyzer has no observation, fewer than two
  // variables or no analysis of its current variable count.
  void Initialize();
  // Fills `out` (n values) with the values at map point (x, y); x and y in
  // [0, 1] lie inside the map, other values extrapolate. Returns the index of
  // the vertex of largest weight in the triangle that holds the point
  // (indices from the observation count on name the four corners), or -1 when
  // no triangle holds it; out[0] .. out[n-3] then keep the caller's values
  // (in component space) before the whole row is turned back into variable
  // values. A map built for another variable count holds no triangle for
  // this purpose. Returns -1 and leaves `out` untouched when n < 2, when
  // there is no analysis or when `out` is null.
  int Synthesize2D(double x, double y, double* out) const;
  // Projects the n values of `row` in place (as PCAnalyzer::ProjectValues)
  // and gives their map point, not limited to [0, 1]; (0, 0) when either
  // range is empty. Does nothing when n < 2, when there is no analysis or
  // when `row` is null.
  void Project2D(double* row, double& x, double& y) const;

  // The projected observations, then the four corners (xMin, yMin), (xMax,
  // yMin), (xMin, yMax), (xMax, yMax); n columns.
  Eigen::MatrixXd const& GetPoints() const { return points_; }
  // Point indices, three per triangle.
  std::vector<std::size_t> const& GetTriangles() const { return triangles_; }
  double GetXMin() const { return xMin_; }
  double GetXMax() const { return xMax_; }
  double GetYMin() const { return yMin_; }
  double GetYMax() const { return yMax_; }

 private:
  PCAnalyzer const& analyzer_;
  Eigen::MatrixXd points_;
  double xMin_ = 0.0;
  double xMax_ = 0.0;
  double yMin_ = 0.0;
  double yMax_ = 0.0;
  std::vector<std::size_t> triangles_;
};

}  // namespace Omber::Math
